#include "platform/registry/HiveRegistry.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace plinder::registry {

struct HiveRegistry::Hive {
    struct Value {
        DWORD type;
        std::string data; // what a query gives: strings already as 8-bit text
    };
    // Keys by lower-case full path; each holds its values by lower-case name.
    std::map<std::string, std::map<std::string, Value>> keys;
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

// Adds the key and every key above it.
std::map<std::string, Hive::Value> &addKey(Hive &hive, const std::string &path)
{
    for (std::size_t p = path.find('\\'); p != std::string::npos; p = path.find('\\', p + 1))
        hive.keys.try_emplace(path.substr(0, p));
    return hive.keys[path];
}

void removeKey(Hive &hive, const std::string &path)
{
    const std::string below = path + '\\';
    for (auto it = hive.keys.begin(); it != hive.keys.end();) {
        if (it->first == path || it->first.rfind(below, 0) == 0)
            it = hive.keys.erase(it);
        else
            ++it;
    }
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
    std::map<std::string, Hive::Value> *key = nullptr;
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
                removeKey(hive, *path);
            else
                key = &addKey(hive, *path);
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

Loaded loadHive(const std::string &path)
{
    if (path.empty())
        return {err::FileNotFound, nullptr};
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        const int e = errno;
        return {e == EACCES || e == EPERM ? err::AccessDenied : err::FileNotFound, nullptr};
    }
    std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return {err::AccessDenied, nullptr};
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

} // namespace

HiveRegistry::HiveRegistry(std::function<std::string()> locate) : m_locate(std::move(locate)) {}

HiveRegistry::HiveRegistry(std::string path) : m_locate([path = std::move(path)] { return path; }) {}

HiveRegistry::~HiveRegistry() = default;

LSTATUS HiveRegistry::RegOpenKeyExA(RegKey key, const char *subKey, DWORD /*options*/, DWORD samDesired,
                                    RegKey *result)
{
    if (!result)
        return err::InvalidParameter;
    *result = 0;

    Handle parent;
    if (const char *root = rootName(key)) {
        Loaded loaded = loadHive(m_locate ? m_locate() : std::string());
        if (loaded.status != err::Success)
            return loaded.status;
        parent = {loaded.hive, root, loaded.writable};
    } else {
        const auto it = m_handles.find(key);
        if (it == m_handles.end())
            return err::InvalidHandle;
        parent = it->second;
    }

    std::string path = parent.path;
    if (subKey && *subKey) {
        const auto sub = normalisePath(subKey);
        if (!sub)
            return err::FileNotFound;
        path += '\\' + *sub;
        if (!parent.hive->keys.count(path))
            return err::FileNotFound;
    }
    if ((samDesired & access::WriteRights) && !parent.writable)
        return err::AccessDenied;

    const RegKey handle = m_nextHandle;
    m_nextHandle += 4;
    m_handles[handle] = {parent.hive, path, parent.writable};
    *result = handle;
    return err::Success;
}

LSTATUS HiveRegistry::RegQueryValueExA(RegKey key, const char *valueName, DWORD *reserved, DWORD *type,
                                       unsigned char *data, DWORD *dataSize)
{
    const auto it = m_handles.find(key);
    if (it == m_handles.end())
        return rootName(key) ? err::FileNotFound : err::InvalidHandle;
    if (reserved || (data && !dataSize))
        return err::InvalidParameter;

    const auto &keys = it->second.hive->keys;
    const auto k = keys.find(it->second.path);
    if (k == keys.end())
        return err::FileNotFound; // the root of an empty hive
    const auto v = k->second.find(lower(valueName ? valueName : ""));
    if (v == k->second.end())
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
