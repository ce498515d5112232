/*
 * Builds one table of registry rows, the hive text that stores them, and a check that runs a
 * single row through any RegistryApi. RegistryCases makes the stored rows with a helper, adds rows
 * for names in other case and for a missing value and key, and then marks every row whose bytes
 * exceed the query buffer as expecting MoreData. RegistryCasesHive joins the stored rows' lines
 * under the test key. RunRegistryCase opens, queries and closes the key twice, then runs
 * ReadKeyValue and collects every mismatch.
 */
#pragma once

// One table of registry lookups, run against our hive-file reader (by the Qt
// test) and against the real advapi32 under Wine (by the cross-compiled
// program): the same rows must give the same results on both. Plain C++.

#include "platform/registry/KeyValue.h"
#include "platform/registry/Registry.h"

#include <string>
#include <vector>

namespace plinder::test {

using namespace std::string_literals;
using registry::DWORD;
using registry::KeyValueResult;
using registry::LSTATUS;

// This and kCaseHiveKey must name the same key: the hive text opens the full path, while the rows
// open this one below HKEY_CURRENT_USER.
inline const std::string kCaseKey = "Software\\PlinderRegistryTest";
inline const std::string kCaseHiveKey = "HKEY_CURRENT_USER\\Software\\PlinderRegistryTest";

struct RegistryCase {
    std::string name;
    std::string keyName;   // below HKEY_CURRENT_USER
    std::string valueName; // the name asked for
    // What is stored: the hive file's line (may span lines), and the same
    // value as name, type and bytes for RegSetValueExA. No line: not stored.
    std::string regLine;
    // Set from valueName by the row helper; the value-name-in-other-case row changes only
    // valueName, so this keeps the stored spelling.
    std::string storedName;
    DWORD type = 0;
    // The exact stored bytes, with the terminating zero for string rows, so their size is the size
    // the query must report.
    std::string data;
    // What a query with a 1024-byte buffer gives: the open's and the query's
    // status, and on success the type and the bytes (`data`); the size the
    // query reports.
    LSTATUS openStatus = registry::err::Success;
    LSTATUS queryStatus = registry::err::Success;
    // What ReadKeyValue makes of it, starting from keyValIn.
    KeyValueResult result = KeyValueResult::Read;
    // Rows that expect "before" as output show that ReadKeyValue left the string untouched.
    std::string keyValIn = "before";
    std::string keyValOut;
};

// Two lowercase digits per byte, joined by commas. With perLine, every perLine bytes the comma is
// followed by a backslash, CR LF and two spaces, which continues the value on the next hive line.
// For 1024 bytes at 25 per line that is 40 breaks and 41 lines.
inline std::string hexBytes(const std::string &bytes, std::size_t perLine = 0)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += (perLine && i % perLine == 0) ? ",\\\r\n  " : ",";
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Each char is followed by a zero byte, so "ab" becomes four bytes: the UTF-16 little-endian form
// of ASCII text.
inline std::string utf16(const std::string &ascii)
{
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

inline std::vector<RegistryCase> RegistryCases()
{
    using namespace registry;
    const std::string key = kCaseKey;
    // storedName is copied before valueName is moved from. Both statuses keep their Success
    // default; the rows that need other statuses set them afterwards.
    auto row = [&](std::string name, std::string valueName, std::string regLine, DWORD type, std::string data,
                   KeyValueResult result, std::string out) {
        RegistryCase c;
        c.name = std::move(name);
        c.keyName = key;
        c.storedName = valueName;
        c.valueName = std::move(valueName);
        c.regLine = std::move(regLine);
        c.type = type;
        c.data = std::move(data);
        c.result = result;
        c.keyValOut = std::move(out);
        return c;
    };
    // 1023 characters plus the terminator fill the 1024-byte buffer exactly; 1024 plus the
    // terminator are one byte over.
    const std::string x1023(1023, 'x');
    const std::string x1024(1024, 'x');
    const std::string bin1025(1025, '\x5a');
    const std::string bin1024(1024, '\x5a');

    // In these rows ReadKeyValue drops only a final zero, keeping an inner one ("a\0b"). It reads
    // a DWORD from its first bytes: two bytes 01,0a give 2561, eight give 1. Binary, expandable
    // and QWORD values read but leave the string as passed, and a value of no bytes gives NoData.
    std::vector<RegistryCase> cases = {
        row("sz", "PATH", R"("PATH"="C:\\Tools\\msinfo32.exe /report")", regtype::Sz,
            "C:\\Tools\\msinfo32.exe /report\0"s, KeyValueResult::Read, "C:\\Tools\\msinfo32.exe /report"),
        row("sz with quotes", "Quoted", R"("Quoted"="say \"hi\"")", regtype::Sz, "say \"hi\"\0"s,
            KeyValueResult::Read, "say \"hi\""),
        row("sz empty", "Empty", R"("Empty"="")", regtype::Sz, "\0"s, KeyValueResult::Read, ""),
        row("sz inner zero kept", "Inner", R"("Inner"=hex(1):)" + hexBytes(utf16("a\0b\0"s)), regtype::Sz,
            "a\0b\0"s, KeyValueResult::Read, "a\0b"s),
        row("sz without terminator", "Bare", R"("Bare"=hex(1):)" + hexBytes(utf16("ab")), regtype::Sz, "ab",
            KeyValueResult::Read, "ab"),
        row("sz 1024 bytes", "Fits", "\"Fits\"=\"" + x1023 + "\"", regtype::Sz, x1023 + '\0', KeyValueResult::Read,
            x1023),
        row("sz 1025 bytes", "TooLong", "\"TooLong\"=\"" + x1024 + "\"", regtype::Sz, x1024 + '\0',
            KeyValueResult::NotRead, ""),
        row("binary 1024 bytes over lines", "Blob1024", "\"Blob1024\"=hex:" + hexBytes(bin1024, 25), regtype::Binary,
            bin1024, KeyValueResult::Read, "before"),
        row("binary 1025 bytes over lines", "Blob1025", "\"Blob1025\"=hex:" + hexBytes(bin1025, 25),
            regtype::Binary, bin1025, KeyValueResult::NotRead, ""),
        row("dword 1", "One", R"("One"=dword:00000001)", regtype::Dword, "\x01\0\0\0"s, KeyValueResult::Read, "1"),
        row("dword 2561", "Mixed", R"("Mixed"=dword:00000a01)", regtype::Dword, "\x01\x0a\0\0"s,
            KeyValueResult::Read, "2561"),
        row("dword max", "Max", R"("Max"=dword:ffffffff)", regtype::Dword, "\xff\xff\xff\xff"s,
            KeyValueResult::Read, "4294967295"),
        row("dword 0", "Zero", R"("Zero"=dword:00000000)", regtype::Dword, "\0\0\0\0"s, KeyValueResult::Read, "0"),
        row("dword split over lines", "Split", "\"Split\"=hex(4):01,0a,\\\r\n  00,00", regtype::Dword,
            "\x01\x0a\0\0"s, KeyValueResult::Read, "2561"),
        row("dword of 2 bytes", "Short", R"("Short"=hex(4):01,0a)", regtype::Dword, "\x01\x0a"s,
            KeyValueResult::Read, "2561"),
        row("dword of 8 bytes", "Long", R"("Long"=hex(4):01,00,00,00,02,00,00,00)", regtype::Dword,
            "\x01\0\0\0\x02\0\0\0"s, KeyValueResult::Read, "1"),
        row("expand sz left as passed", "Expand", R"("Expand"=hex(2):)" + hexBytes(utf16("%A%\0"s)),
            regtype::ExpandSz, "%A%\0"s, KeyValueResult::Read, "before"),
        row("binary left as passed", "Binary", R"("Binary"=hex:01,02)", regtype::Binary, "\x01\x02"s,
            KeyValueResult::Read, "before"),
        row("qword left as passed", "Quad", R"("Quad"=hex(b):01,00,00,00,00,00,00,00)", regtype::Qword,
            "\x01\0\0\0\0\0\0\0"s, KeyValueResult::Read, "before"),
        row("binary of no bytes", "Nothing", R"("Nothing"=hex:)", regtype::Binary, "", KeyValueResult::NoData,
            "before"),
        row("sz of no bytes", "NoBytes", R"("NoBytes"=hex(1):)", regtype::Sz, "", KeyValueResult::NoData, "before"),
        row("default value", "", R"(@="dflt")", regtype::Sz, "dflt\0"s, KeyValueResult::Read, "dflt"),
        row("escaped name", "a\\b", R"("a\\b"="x")", regtype::Sz, "x\0"s, KeyValueResult::Read, "x"),
    };

    // Names compare without regard to case.
    RegistryCase nameCase = cases[0];
    nameCase.name = "value name in other case";
    nameCase.valueName = "path";
    // Without this the hive would store PATH twice; the row still finds the value stored by the
    // first row.
    nameCase.regLine.clear(); // stored by the first row
    cases.push_back(nameCase);

    RegistryCase keyCase = nameCase;
    keyCase.name = "key name in other case";
    // Built from nameCase, so both the key and the value name differ in case from what is stored.
    keyCase.keyName = "SOFTWARE\\plinderregistrytest";
    cases.push_back(keyCase);

    // An empty line keeps it out of the hive, and type 0 with no data is what the size check then
    // expects if the query fails.
    RegistryCase missingValue = row("missing value", "Absent", "", 0, "", KeyValueResult::NotRead, "");
    missingValue.queryStatus = err::FileNotFound;
    cases.push_back(missingValue);

    RegistryCase missingKey = row("missing key", "PATH", "", 0, "", KeyValueResult::NotRead, "");
    missingKey.keyName = key + "\\Missing";
    // The open fails, so RunRegistryCase checks no query or close for this row.
    missingKey.openStatus = err::FileNotFound;
    cases.push_back(missingKey);

    for (RegistryCase &c : cases) {
        // With the 1024-byte buffer this catches the two 1025-byte rows; their reported size is
        // still the full stored size.
        if (c.data.size() > kKeyValueBufferSize)
            c.queryStatus = err::MoreData;
    }
    return cases;
}

// The hive file that holds every stored row, under HKEY_CURRENT_USER.
inline std::string RegistryCasesHive()
{
    // RegistryCases is built afresh here, so the hive always matches the table the tests run.
    std::string hive = "Windows Registry Editor Version 5.00\r\n\r\n[" + kCaseHiveKey + "]\r\n";
    for (const RegistryCase &c : RegistryCases()) {
        // Derived and missing rows carry no line and are not stored.
        if (!c.regLine.empty())
            hive += c.regLine + "\r\n";
    }
    return hive;
}

// Runs one row through `api`; empty when everything matched, otherwise what
// did not.
inline std::string RunRegistryCase(registry::RegistryApi &api, const RegistryCase &c)
{
    using namespace registry;
    // Every failed expectation is appended with "; " after it, so one run reports all of a row's
    // mismatches.
    std::string why;
    auto expect = [&why](bool ok, const std::string &what) {
        if (!ok)
            why += what + "; ";
    };

    RegKey k = 0;
    const LSTATUS open = api.RegOpenKeyExA(RootKey(HKeyCurrentUser), c.keyName.c_str(), 0, access::Read, &k);
    expect(open == c.openStatus, "open gave " + std::to_string(open));
    if (open == err::Success) {
        unsigned char buffer[kKeyValueBufferSize] = {};
        DWORD size = kKeyValueBufferSize;
        // It starts at a value no row expects, so a successful query that does not set the type
        // fails the type check.
        DWORD type = 0xdead;
        const LSTATUS query = api.RegQueryValueExA(k, c.valueName.c_str(), nullptr, &type, buffer, &size);
        expect(query == c.queryStatus, "query gave " + std::to_string(query));
        if (query == err::Success || query == err::MoreData) {
            // Only the size is checked on MoreData, not the type.
            expect(type == c.type || query == err::MoreData, "type " + std::to_string(type));
            expect(size == c.data.size(), "size " + std::to_string(size));
        }
        if (query == err::Success)
            expect(std::string(reinterpret_cast<char *>(buffer), size) == c.data, "data differs");
        expect(api.RegCloseKey(k) == err::Success, "close failed");
        // Both implementations must refuse a handle that is already closed.
        expect(api.RegCloseKey(k) == err::InvalidHandle, "second close did not fail");
    }

    // ReadKeyValue runs even when the open failed, as it does its own open and must report that
    // failure itself.
    std::string keyVal = c.keyValIn;
    const KeyValueResult result = ReadKeyValue(api, HKeyCurrentUser, c.keyName, c.valueName, keyVal);
    expect(result == c.result, "ReadKeyValue gave " + std::to_string(static_cast<int>(result)));
    expect(keyVal == c.keyValOut, "KeyVal \"" + keyVal + "\"");
    return why;
}

} // namespace plinder::test
