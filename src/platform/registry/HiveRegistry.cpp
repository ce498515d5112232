#include "platform/registry/HiveRegistry.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <sstream>
#include <type_traits>
#include <unordered_map>
#include <vector>

#ifdef _WIN32
#include <filesystem>
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace plinder::registry {

// The keys as a tree, each found from its parent by its lower-case name: a
// deep key costs its own path and no more, and deleting a key cuts it off
// its parent without looking at the rest.
struct HiveRegistry::Hive {
    struct Value {
        DWORD type;
        std::string data; // what a query gives: strings already as 8-bit text
    };
    using Values = std::map<std::string, Value>;
    using KeyId = std::uint32_t;
    static constexpr KeyId Top = 0; // above the roots
    static constexpr KeyId NoKey = ~KeyId(0);

    // The key at `path` ("a\\b\\c", lower case, no empty parts) below `from`,
    // or NoKey.
    KeyId find(KeyId from, const std::string &path) const { return walk(*this, from, path); }
    // The key at `path` below the top, made with every key above it.
    KeyId add(const std::string &path) { return walk(*this, Top, path); }

    // Cuts the key at `path` off the tree, with everything below it.
    void remove(const std::string &path)
    {
        const std::size_t last = path.rfind('\\');
        const KeyId parent = last == std::string::npos ? Top : find(Top, path.substr(0, last));
        if (parent != NoKey)
            children.erase(ChildName{parent, path.substr(last == std::string::npos ? 0 : last + 1)});
    }

    const Values *valuesOf(KeyId key) const
    {
        const auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }

    struct ChildName {
        KeyId parent;
        std::string name;
        bool operator==(const ChildName &) const = default;
    };
    struct ChildNameHash {
        std::size_t operator()(const ChildName &c) const
        {
            return std::hash<std::string>()(c.name) ^ (std::size_t(c.parent) * std::size_t(0x9E3779B97F4A7C15ULL));
        }
    };
    std::unordered_map<ChildName, KeyId, ChildNameHash> children;
    std::unordered_map<KeyId, Values> values; // of the keys the file names
    KeyId nextKey = Top + 1;

private:
    // Down the path one part at a time; a hive that is not const makes the
    // parts that are missing.
    template <typename Self>
    static KeyId walk(Self &self, KeyId from, const std::string &path)
    {
        KeyId key = from;
        for (std::size_t start = 0; key != NoKey && start <= path.size();) {
            std::size_t end = path.find('\\', start);
            if (end == std::string::npos)
                end = path.size();
            ChildName name{key, path.substr(start, end - start)};
            const auto it = self.children.find(name);
            if (it != self.children.end())
                key = it->second;
            else if constexpr (!std::is_const_v<Self>)
                key = self.children.emplace(std::move(name), self.nextKey++).first->second;
            else
                key = NoKey;
            start = end + 1;
        }
        return key;
    }
};

namespace {

using Hive = HiveRegistry::Hive;

std::string lower(std::string s)
{
    for (char &c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::string trim(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

void appendUtf8(std::string &out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16LE bytes to UTF-8; an unpaired surrogate becomes U+FFFD, an odd last
// byte is dropped.
std::string utf16leToUtf8(const std::string &bytes)
{
    std::string out;
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i]))
               | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8;
    };
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        appendUtf8(out, u);
    }
    return out;
}

bool isStringType(DWORD type)
{
    return type == regtype::Sz || type == regtype::ExpandSz || type == regtype::MultiSz;
}

// The full names of the predefined roots, as an export writes them.
const char *rootName(RegKey key)
{
    struct Root {
        std::uint32_t number;
        const char *name;
    };
    static const Root roots[] = {{HKeyClassesRoot, "hkey_classes_root"},
                                 {HKeyCurrentUser, "hkey_current_user"},
                                 {HKeyLocalMachine, "hkey_local_machine"},
                                 {HKeyUsers, "hkey_users"},
                                 {HKeyCurrentConfig, "hkey_current_config"}};
    for (const Root &r : roots) {
        if (RootKey(r.number) == key)
            return r.name;
    }
    return nullptr;
}

// Reads a quoted text starting at s[pos] == '"'; leaves pos after the closing
// quote. Nothing when the quote is not closed.
std::optional<std::string> readQuoted(const std::string &s, std::size_t &pos)
{
    std::string out;
    for (std::size_t i = pos + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            out += s[++i];
        } else if (c == '"') {
            pos = i + 1;
            return out;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

std::optional<std::string> parseHexBytes(const std::string &text)
{
    std::string out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        item = trim(item);
        if (item.empty())
            continue; // "hex:" with no bytes, or a trailing comma
        if (item.size() > 2 || item.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return std::nullopt;
        out += static_cast<char>(std::stoul(item, nullptr, 16));
    }
    return out;
}

// The data part of a value line, after "=". Nothing for a line we cannot
// read; such lines are skipped, as an import would.
std::optional<Hive::Value> parseData(const std::string &text)
{
    if (!text.empty() && text[0] == '"') {
        std::size_t pos = 0;
        auto s = readQuoted(text, pos);
        if (!s || !trim(text.substr(pos)).empty())
            return std::nullopt;
        return Hive::Value{regtype::Sz, *s + '\0'};
    }
    const std::string l = lower(text);
    if (l.rfind("dword:", 0) == 0) {
        const std::string digits = trim(text.substr(6));
        if (digits.empty() || digits.size() > 8 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return std::nullopt;
        const auto n = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
        std::string data;
        for (int i = 0; i < 4; ++i)
            data += static_cast<char>((n >> (8 * i)) & 0xFF);
        return Hive::Value{regtype::Dword, data};
    }
    DWORD type = regtype::Binary;
    std::string rest;
    if (l.rfind("hex:", 0) == 0) {
        rest = text.substr(4);
    } else if (l.rfind("hex(", 0) == 0) {
        const auto close = l.find("):", 4);
        const std::string number = l.substr(4, close == std::string::npos ? 0 : close - 4);
        if (number.empty() || number.size() > 8 || number.find_first_not_of("0123456789abcdef") != std::string::npos)
            return std::nullopt;
        type = static_cast<DWORD>(std::stoul(number, nullptr, 16));
        rest = text.substr(close + 2);
    } else {
        return std::nullopt;
    }
    auto bytes = parseHexBytes(rest);
    if (!bytes)
        return std::nullopt;
    if (isStringType(type))
        *bytes = utf16leToUtf8(*bytes);
    return Hive::Value{type, *bytes};
}

// Splits the file's text into logical lines: CR LF or LF ends a line, and a
// line ending in a backslash goes on in the next one.
std::vector<std::string> logicalLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string current;
    bool continued = false;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string piece = continued ? trim(line) : line;
        const std::string t = trim(piece);
        continued = !t.empty() && t.back() == '\\' && t.front() != '[';
        if (continued)
            piece = t.substr(0, t.size() - 1);
        current += piece;
        if (!continued) {
            lines.push_back(current);
            current.clear();
        }
    }
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

// The hive file's text as UTF-8.
std::string decodeFile(const std::string &raw)
{
    if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF && static_cast<unsigned char>(raw[1]) == 0xFE)
        return utf16leToUtf8(raw.substr(2));
    if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return raw.substr(3);
    return raw;
}

// Strips trailing backslashes and rejects empty parts ("a\\b").
std::optional<std::string> normalisePath(std::string path)
{
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    if (path.empty() || path.front() == '\\' || path.find("\\\\") != std::string::npos)
        return std::nullopt;
    return lower(path);
}

std::optional<Hive> parseHive(const std::string &raw)
{
    const std::vector<std::string> lines = logicalLines(decodeFile(raw));
    auto line = lines.begin();
    while (line != lines.end() && trim(*line).empty())
        ++line;
    if (line == lines.end()
        || (trim(*line) != "Windows Registry Editor Version 5.00" && trim(*line) != "REGEDIT4"))
        return std::nullopt;

    Hive hive;
    Hive::Values *key = nullptr;
    for (++line; line != lines.end(); ++line) {
        const std::string t = trim(*line);
        if (t.empty() || t[0] == ';')
            continue;
        if (t[0] == '[') {
            key = nullptr;
            if (t.back() != ']')
                continue;
            const bool remove = t.size() > 1 && t[1] == '-';
            const auto path = normalisePath(t.substr(remove ? 2 : 1, t.size() - (remove ? 3 : 2)));
            if (!path)
                continue;
            if (remove)
                hive.remove(*path);
            else
                key = &hive.values[hive.add(*path)];
            continue;
        }
        if (!key)
            continue; // a value outside any key
        std::string name;
        std::size_t pos = 0;
        if (t[0] == '@') {
            pos = 1;
        } else if (t[0] == '"') {
            auto quoted = readQuoted(t, pos);
            if (!quoted)
                continue;
            name = *quoted;
        } else {
            continue;
        }
        const auto eq = t.find_first_not_of(" \t", pos);
        if (eq == std::string::npos || t[eq] != '=')
            continue;
        const std::string data = trim(t.substr(eq + 1));
        if (data == "-") {
            key->erase(lower(name));
            continue;
        }
        if (auto value = parseData(data))
            (*key)[lower(name)] = *value;
    }
    return hive;
}

struct Loaded {
    LSTATUS status;
    std::shared_ptr<const Hive> hive;
    bool writable = false;
};

// The hive file's bytes into `raw`. Only a regular file is read, so a
// folder, a device or a FIFO is never read or waited on; and only up to
// maxSize bytes, counted again while reading in case the file grows.
LSTATUS readHiveFile(const std::string &path, std::size_t maxSize, std::string &raw)
{
    constexpr std::size_t Chunk = 64 * 1024;
    std::vector<char> buffer(Chunk);
#ifdef _WIN32
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
        return err::FileNotFound;
    if (!std::filesystem::is_regular_file(status))
        return err::AccessDenied;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return err::AccessDenied;
    while (file.read(buffer.data(), Chunk) || file.gcount() > 0) {
        raw.append(buffer.data(), static_cast<std::size_t>(file.gcount()));
        if (raw.size() > maxSize)
            return err::BadDb;
    }
    return file.bad() ? err::AccessDenied : err::Success;
#else
    // Not blocking: opening a FIFO would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? err::AccessDenied : err::FileNotFound;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return err::AccessDenied;
    if (static_cast<std::uintmax_t>(st.st_size) > maxSize)
        return err::BadDb;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), Chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return err::AccessDenied;
        if (n == 0)
            return err::Success;
        raw.append(buffer.data(), static_cast<std::size_t>(n));
        if (raw.size() > maxSize)
            return err::BadDb;
    }
#endif
}

Loaded loadHive(const std::string &path, std::size_t maxSize)
{
    if (path.empty())
        return {err::FileNotFound, nullptr};
    std::string raw;
    if (const LSTATUS status = readHiveFile(path, maxSize, raw); status != err::Success)
        return {status, nullptr};
    auto hive = parseHive(raw);
    if (!hive)
        return {err::BadDb, nullptr};

    bool writable = false;
#ifndef _WIN32
    // access() alone lets root write anything; a file without any write bit
    // is meant to be read-only for everyone.
    struct stat st {};
    writable = ::access(path.c_str(), W_OK) == 0 && ::stat(path.c_str(), &st) == 0
               && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
#endif
    return {err::Success, std::make_shared<const Hive>(std::move(*hive)), writable};
}

// Runs one call of the API: like the Windows functions, it answers with an
// error code and lets no exception out.
template <typename F>
LSTATUS guarded(F call) noexcept
{
    try {
        return call();
    } catch (const std::bad_alloc &) {
        return err::NotEnoughMemory;
    } catch (...) {
        return err::BadDb; // the hive could not be made sense of
    }
}

} // namespace

HiveRegistry::HiveRegistry(std::function<std::string()> locate, std::size_t maxHiveSize)
    : m_locate(std::move(locate)), m_maxHiveSize(maxHiveSize)
{
}

HiveRegistry::HiveRegistry(std::string path, std::size_t maxHiveSize)
    : HiveRegistry([path = std::move(path)] { return path; }, maxHiveSize)
{
}

HiveRegistry::~HiveRegistry() = default;

LSTATUS HiveRegistry::RegOpenKeyExA(RegKey key, const char *subKey, DWORD /*options*/, DWORD samDesired,
                                    RegKey *result)
{
    if (!result)
        return err::InvalidParameter;
    *result = 0;
    return guarded([&] {
        Handle parent;
        if (const char *root = rootName(key)) {
            Loaded loaded = loadHive(m_locate ? m_locate() : std::string(), m_maxHiveSize);
            if (loaded.status != err::Success)
                return loaded.status;
            parent = {loaded.hive, loaded.hive->find(Hive::Top, root), loaded.writable};
        } else {
            const auto it = m_handles.find(key);
            if (it == m_handles.end())
                return err::InvalidHandle;
            parent = it->second;
        }

        Hive::KeyId opened = parent.key;
        if (subKey && *subKey) {
            const auto sub = normalisePath(subKey);
            if (!sub || parent.key == Hive::NoKey)
                return err::FileNotFound;
            opened = parent.hive->find(parent.key, *sub);
            if (opened == Hive::NoKey)
                return err::FileNotFound;
        }
        if ((samDesired & access::WriteRights) && !parent.writable)
            return err::AccessDenied;

        const RegKey handle = m_nextHandle;
        m_handles[handle] = {parent.hive, opened, parent.writable};
        m_nextHandle += 4;
        *result = handle;
        return err::Success;
    });
}

LSTATUS HiveRegistry::RegQueryValueExA(RegKey key, const char *valueName, DWORD *reserved, DWORD *type,
                                       unsigned char *data, DWORD *dataSize)
{
    return guarded([&] {
        const auto it = m_handles.find(key);
        if (it == m_handles.end())
            return rootName(key) ? err::FileNotFound : err::InvalidHandle;
        if (reserved || (data && !dataSize))
            return err::InvalidParameter;

        const Hive::Values *values = it->second.hive->valuesOf(it->second.key);
        if (!values)
            return err::FileNotFound; // a key named only as part of a longer path, or the root of an empty hive
        const auto v = values->find(lower(valueName ? valueName : ""));
        if (v == values->end())
            return err::FileNotFound;

        const Hive::Value &value = v->second;
        if (type)
            *type = value.type;
        if (!dataSize)
            return err::Success;
        const auto size = static_cast<DWORD>(value.data.size());
        if (data && *dataSize < size) {
            *dataSize = size;
            return err::MoreData;
        }
        if (data)
            std::memcpy(data, value.data.data(), size);
        *dataSize = size;
        return err::Success;
    });
}

LSTATUS HiveRegistry::RegCloseKey(RegKey key)
{
    if (rootName(key))
        return err::Success;
    return m_handles.erase(key) ? err::Success : err::InvalidHandle;
}

std::string DefaultHivePath()
{
    const char *explicitPath = std::getenv("PLINDER_REGISTRY_HIVE");
    if (explicitPath && *explicitPath)
        return explicitPath;
    const char *config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/Plinder/machine.reg";
    const char *home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.config/Plinder/machine.reg";
    return {};
}

} // namespace plinder::registry
