/*
 * Tests the file-backed registry reader HiveRegistry, which answers RegOpenKeyExA,
 * RegQueryValueExA and RegCloseKey from a text hive in the registry editor's export format, and
 * the helpers DecodeKeyValue, ReadKeyValue and DefaultHivePath built on it. Most tests write a
 * hive into a temporary folder, open keys below HKEY_LOCAL_MACHINE, query values into caller
 * buffers and close each handle, then check openHandles() is back to zero. Statuses are compared
 * as the Windows functions give them: zero for success, err:: constants otherwise. Further tests
 * cover refusals by file mode, by file kind and size limit, and the regopen helper run as another
 * user or under an address-space limit.
 */
#include "RegistryCases.h"
#include "TestFiles.h"
#include "TestProcess.h"

#include "platform/registry/HiveRegistry.h"
#include "platform/registry/KeyValue.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

using namespace plinder;
using namespace plinder::registry;
using namespace std::string_literals;
using plinder::test::writeFile;

// Lets std::string travel as a QTest data column in decode_data.
Q_DECLARE_METATYPE(std::string)

namespace {

// Passing the size keeps embedded zero bytes, which a C-string constructor would cut at.
QByteArray bytes(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

// A byte-order mark FF FE, then each byte followed by a zero byte; right only for single-byte
// ASCII text, which is all the hives here hold.
QByteArray toUtf16le(const QByteArray &ascii)
{
    QByteArray out("\xFF\xFE", 2);
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// The smallest valid hive holding the MSINFO key with its PATH string; many tests use it as their
// starting point.
const QByteArray kMsinfoHive = "Windows Registry Editor Version 5.00\r\n\r\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n"
                               "\"PATH\"=\"/usr/bin/sysinfo\"\r\n";

const char *const kMsinfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";

// One key `levels` deep, holding a value.
QByteArray deepHive(int levels)
{
    return "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE" + QByteArray("\\a").repeated(levels)
        + "]\r\n\"V\"=\"deep\"\r\n";
}

// `keys` keys under SOFTWARE, each deleted again, then K7\Back made anew.
QByteArray deletionsHive(int keys)
{
    QByteArray text = "Windows Registry Editor Version 5.00\r\n\r\n";
    for (int i = 0; i < keys; ++i)
        text += "[HKEY_LOCAL_MACHINE\\S\\K" + QByteArray::number(i) + "]\r\n";
    for (int i = 0; i < keys; ++i)
        text += "[-HKEY_LOCAL_MACHINE\\S\\K" + QByteArray::number(i) + "]\r\n";
    return text + "[HKEY_LOCAL_MACHINE\\S\\K7\\Back]\r\n";
}

// A hive file in a folder of its own, and our reader over it.
struct HiveFixture {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("machine.reg"));
    HiveRegistry api{path.toStdString()};
};

} // namespace

class tst_registry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sharedTable_data();
    void sharedTable();
    void decode_data();
    void decode();
    void hiveFile_data();
    void hiveFile();
    void readOnlyHiveRefusesWriteRights();
    void unprivilegedUser();
    void handles();
    void openHandleKeepsItsSnapshot();
    void hiveLookup();
    void hostileHiveFiles_data();
    void hostileHiveFiles();
    void noExceptionLeavesTheLayer();
    void hostileShapesInBoundedMemory_data();
    void hostileShapesInBoundedMemory();
};

// The table the Wine test runs against advapi32, here against our reader,
// with the hive file in UTF-8 and in UTF-16LE as the registry editor writes it.
void tst_registry::sharedTable_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("utf16");
    // Rows carry an index into the case list, which sharedTable looks up again, so the list must
    // come back in the same order each time.
    const auto cases = test::RegistryCases();
    for (int i = 0; i < int(cases.size()); ++i) {
        // Each case runs twice, once per encoding of the same hive.
        for (bool utf16 : {false, true}) {
            QTest::addRow("%s, %s", cases[i].name.c_str(), utf16 ? "utf-16" : "utf-8") << i << utf16;
        }
    }
}

void tst_registry::sharedTable()
{
    QFETCH(int, row);
    QFETCH(bool, utf16);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("machine.reg"));
    // One hive serves every case; the case chooses what to open and query.
    const QByteArray hive = bytes(test::RegistryCasesHive());
    QVERIFY(writeFile(path, utf16 ? toUtf16le(hive) : hive));

    HiveRegistry api(path.toStdString());
    // An empty string means the case passed; otherwise it says why it did not.
    const std::string why = test::RunRegistryCase(api, test::RegistryCases()[row]);
    QVERIFY2(why.empty(), why.c_str());
    // Each case must close every handle it opened.
    QCOMPARE(api.openHandles(), std::size_t(0));
}

void tst_registry::decode_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<std::string>("data");
    QTest::addColumn<int>("result");
    QTest::addColumn<std::string>("keyVal");

    // "before" in the last column means DecodeKeyValue left the value untouched.
    const int read = int(KeyValueResult::Read);
    QTest::newRow("no bytes") << uint(regtype::Sz) << ""s << int(KeyValueResult::NoData) << "before"s;
    QTest::newRow("dword of no bytes") << uint(regtype::Dword) << ""s << int(KeyValueResult::NoData) << "before"s;
    // Only one trailing zero goes: "a\0\0" becomes "a\0".
    QTest::newRow("sz drops one zero only") << uint(regtype::Sz) << "a\0\0"s << read << "a\0"s;
    QTest::newRow("sz lone zero byte") << uint(regtype::Sz) << "\0"s << read << ""s;
    QTest::newRow("sz keeps high bytes") << uint(regtype::Sz) << "gr\xc3\xbc\xc3\x9f"s "\0"s << read
                                         << "gr\xc3\xbc\xc3\x9f"s;
    QTest::newRow("dword lone zero byte") << uint(regtype::Dword) << "\0"s << read << "0"s;
    // Read little-endian: 1 + 2*256 + 3*65536 = 197121.
    QTest::newRow("dword 3 bytes") << uint(regtype::Dword) << "\x01\x02\x03"s << read << "197121"s;
    // The high bit prints as unsigned 2147483648, not as a negative number.
    QTest::newRow("dword high bit") << uint(regtype::Dword) << "\0\0\0\x80"s << read << "2147483648"s;
    QTest::newRow("dword zero byte at the end dropped") << uint(regtype::Dword) << "\x05\0"s << read << "5"s;
    QTest::newRow("multi sz untouched") << uint(regtype::MultiSz) << "a\0b\0\0"s << read << "before"s;
    QTest::newRow("none untouched") << uint(regtype::None) << "\x01"s << read << "before"s;
}

void tst_registry::decode()
{
    QFETCH(uint, type);
    QFETCH(std::string, data);
    QFETCH(int, result);
    QFETCH(std::string, keyVal);

    // Starts non-empty so rows can tell an untouched value from one cleared or written.
    std::string value = "before";
    QCOMPARE(int(DecodeKeyValue(type, reinterpret_cast<const unsigned char *>(data.data()), DWORD(data.size()), value)),
             result);
    // Compared as bytes, so an embedded or missing zero counts.
    QCOMPARE(bytes(value), bytes(keyVal));
}

void tst_registry::hiveFile_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("subKey");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("openStatus");
    QTest::addColumn<int>("queryStatus");
    QTest::addColumn<QByteArray>("data");

    const QByteArray header = "Windows Registry Editor Version 5.00\r\n\r\n";
    const QString msinfo = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
    const QString path = QStringLiteral("PATH");
    // 16 characters plus the terminating zero the query returns with a string.
    const QByteArray sysinfo("/usr/bin/sysinfo\0", 17);

    // A missing file fails at open, so the query columns are not used.
    QTest::newRow("no hive file") << false << QByteArray() << msinfo << path << int(err::FileNotFound) << 0
                                  << QByteArray();
    QTest::newRow("root of no hive file") << false << QByteArray() << QString() << path << int(err::FileNotFound)
                                          << 0 << QByteArray();
    // Without the header line the file is refused as a bad database.
    QTest::newRow("not a registry file") << true << QByteArray("[HKEY_LOCAL_MACHINE\\SOFTWARE]\n") << msinfo << path
                                         << int(err::BadDb) << 0 << QByteArray();
    QTest::newRow("empty file") << true << QByteArray() << msinfo << path << int(err::BadDb) << 0 << QByteArray();
    QTest::newRow("plain") << true << kMsinfoHive << msinfo << path << 0 << 0 << sysinfo;
    QTest::newRow("LF line ends, comments, UTF-8 mark")
        << true
        << QByteArray("\xEF\xBB\xBFWindows Registry Editor Version 5.00\n; a comment\n\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n; another\n"
                      "\"PATH\" = \"/usr/bin/sysinfo\"\n")
        << msinfo << path << 0 << 0 << sysinfo;
    QTest::newRow("REGEDIT4") << true
                              << QByteArray("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n"
                                            "\"PATH\"=\"/usr/bin/sysinfo\"\r\n")
                              << msinfo << path << 0 << 0 << sysinfo;
    // A key that is only a step on the way to a listed key opens, but holds no PATH.
    QTest::newRow("parent of a listed key") << true << kMsinfoHive << QStringLiteral("SOFTWARE\\Microsoft") << path
                                            << 0 << int(err::FileNotFound) << QByteArray();
    QTest::newRow("root of an empty hive") << true << header << QString() << path << 0 << int(err::FileNotFound)
                                           << QByteArray();
    // A trailing backslash is accepted, a leading one is not.
    QTest::newRow("trailing backslash") << true << kMsinfoHive << msinfo + QLatin1Char('\\') << path << 0 << 0
                                        << sysinfo;
    QTest::newRow("leading backslash") << true << kMsinfoHive << QLatin1Char('\\') + msinfo << path
                                       << int(err::FileNotFound) << 0 << QByteArray();
    // Keys under another root are not seen from HKEY_LOCAL_MACHINE.
    QTest::newRow("other root") << true
                                << header + "[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n"
                                            "\"PATH\"=\"/usr/bin/sysinfo\"\r\n"
                                << msinfo << path << int(err::FileNotFound) << 0 << QByteArray();
    // Deleting a parent key removes its subkeys too.
    QTest::newRow("deleted key") << true << kMsinfoHive + "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools]\r\n"
                                 << msinfo << path << int(err::FileNotFound) << 0 << QByteArray();
    // The =- form removes the value while the key stays.
    QTest::newRow("deleted value") << true
                                   << kMsinfoHive + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n"
                                                    "\"PATH\"=-\r\n"
                                   << msinfo << path << 0 << int(err::FileNotFound) << QByteArray();
    // A repeated value takes the last line: "/bin/other" is 10 characters, 11 bytes with its zero.
    QTest::newRow("later line wins") << true << kMsinfoHive + "\"PATH\"=\"/bin/other\"\r\n" << msinfo << path << 0 << 0
                                     << QByteArray("/bin/other\0", 11);
    // A line that does not parse is dropped on its own; the key still opens.
    QTest::newRow("bad value skipped") << true << header + "[HKEY_LOCAL_MACHINE\\K]\r\n\"Bad\"=dword:xyz\r\n\"Good\"=\"1\"\r\n"
                                       << QStringLiteral("K") << QStringLiteral("Bad") << 0 << int(err::FileNotFound)
                                       << QByteArray();
    QTest::newRow("value after a bad one") << true
                                           << header + "[HKEY_LOCAL_MACHINE\\K]\r\n\"Bad\"=hex:zz\r\n\"Good\"=\"1\"\r\n"
                                           << QStringLiteral("K") << QStringLiteral("Good") << 0 << 0
                                           << QByteArray("1\0", 2);
    QTest::newRow("unclosed quote skipped") << true << header + "[HKEY_LOCAL_MACHINE\\K]\r\n\"Bad\"=\"open\r\n"
                                            << QStringLiteral("K") << QStringLiteral("Bad") << 0
                                            << int(err::FileNotFound) << QByteArray();
    // A hex(1) string is stored as UTF-16 in the file and comes back as UTF-8 with a trailing
    // zero.
    QTest::newRow("utf-16 string to utf-8")
        << true << header + "[HKEY_LOCAL_MACHINE\\K]\r\n\"V\"=hex(1):fc,00,3d,d8,00,de,00,00\r\n" << QStringLiteral("K")
        << QStringLiteral("V") << 0 << 0 << QByteArray("\xc3\xbc\xf0\x9f\x98\x80\0", 7);
}

void tst_registry::hiveFile()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(QString, subKey);
    QFETCH(QString, value);
    QFETCH(int, openStatus);
    QFETCH(int, queryStatus);
    QFETCH(QByteArray, data);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("machine.reg"));
    if (exists)
        QVERIFY(writeFile(path, content));
    HiveRegistry api(path.toStdString());

    // Starts at zero; a failed open must leave it at zero, as checked below.
    RegKey key = 0;
    QCOMPARE(api.RegOpenKeyExA(RootKey(HKeyLocalMachine), subKey.toStdString().c_str(), 0, access::Read, &key),
             openStatus);
    if (openStatus != 0) {
        QCOMPARE(key, RegKey(0));
        return;
    }
    // 64 bytes fit every expected value; size goes in as the room and comes back as the bytes
    // written.
    unsigned char buffer[64] = {};
    DWORD size = sizeof buffer;
    QCOMPARE(api.RegQueryValueExA(key, value.toStdString().c_str(), nullptr, nullptr, buffer, &size), queryStatus);
    if (queryStatus == 0)
        QCOMPARE(QByteArray(reinterpret_cast<char *>(buffer), int(size)), data);
    QCOMPARE(api.RegCloseKey(key), 0);
}

// The lookup asks for more rights than reading: a hive the user may not
// write refuses it, for root too when the file carries no write bit.
void tst_registry::readOnlyHiveRefusesWriteRights()
{
    HiveFixture hive;
    QVERIFY(writeFile(hive.path, kMsinfoHive));
    HiveRegistry &api = hive.api;
    const QString &path = hive.path;
    const char *msinfo = kMsinfoKey;

    RegKey key = 0;
    // While the file is writable, the lookup's mask is granted.
    QCOMPARE(api.RegOpenKeyExA(RootKey(HKeyLocalMachine), msinfo, 0, kKeyValueAccessMask, &key), 0);
    QCOMPARE(api.RegCloseKey(key), 0);

    // Takes the write bit from owner, group and others alike.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // Each of these masks is refused once the file has no write bit.
    for (DWORD mask : {kKeyValueAccessMask, access::SetValue, access::CreateSubKey, access::CreateLink, DWORD(0x10000)})
        QCOMPARE(api.RegOpenKeyExA(RootKey(HKeyLocalMachine), msinfo, 0, mask, &key), err::AccessDenied);
    // A key that does not exist still reports FileNotFound under the refused mask.
    QCOMPARE(api.RegOpenKeyExA(RootKey(HKeyLocalMachine), "SOFTWARE\\Missing", 0, kKeyValueAccessMask, &key),
             err::FileNotFound);
    // The plain read mask still opens the key.
    QCOMPARE(api.RegOpenKeyExA(RootKey(HKeyLocalMachine), msinfo, 0, access::Read, &key), 0);
    QCOMPARE(api.RegCloseKey(key), 0);

    std::string keyVal = "before";
    // ReadKeyValue asks for the lookup's mask, so it fails here and clears keyVal to empty.
    QCOMPARE(ReadKeyValue(api, HKeyLocalMachine, msinfo, "PATH", keyVal), KeyValueResult::NotRead);
    QCOMPARE(keyVal, std::string());
    // The refused opens left no handle behind.
    QCOMPARE(api.openHandles(), std::size_t(0));
}

// A hive that belongs to someone else: writable by its owner only, so an
// ordinary user may read it but is refused the lookup's mask; unreadable,
// every open is refused.
void tst_registry::unprivilegedUser()
{
    // Switching to another user with setpriv needs root.
    if (geteuid() != 0)
        QSKIP("needs root to run the check as another user");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("setpriv (util-linux) is not installed");

    QTemporaryDir dir;
    // Owner may do all; others may list and enter but not create, so user 65534 can reach the
    // file.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString path = dir.filePath(QStringLiteral("machine.reg"));
    QVERIFY(writeFile(path, kMsinfoHive));

    // Runs regopen as uid and gid 65534 with no extra groups and returns the status it prints, or
    // -1 if the process did not succeed.
    auto openAsNobody = [&](const char *mask) {
        const test::ProcessResult r =
            test::runProcess(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                       QStringLiteral("--clear-groups"), QStringLiteral(PLINDER_REGOPEN), path,
                                       QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QLatin1String(mask)});
        return r.succeeded() ? r.out.trimmed().toInt() : -1;
    };

    // Owner may write, others only read: the first mask is refused, the second granted.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    QCOMPARE(openAsNobody("2003F"), err::AccessDenied);
    QCOMPARE(openAsNobody("20019"), 0);

    // Once others may write, the first mask is granted too.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteOther
                                            | QFileDevice::ReadOther));
    QCOMPARE(openAsNobody("2003F"), 0);

    // With no rights for others, even the second mask is refused.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(openAsNobody("20019"), err::AccessDenied);
}

void tst_registry::handles()
{
    HiveFixture hive;
    QVERIFY(writeFile(hive.path, kMsinfoHive));
    HiveRegistry &api = hive.api;
    const RegKey hklm = RootKey(HKeyLocalMachine);

    // A null result pointer is refused before the handle is looked at, as the next line shows with
    // an unknown handle.
    QCOMPARE(api.RegOpenKeyExA(hklm, "SOFTWARE", 0, access::Read, nullptr), err::InvalidParameter);
    QCOMPARE(api.RegOpenKeyExA(RegKey(0x1234), "SOFTWARE", 0, access::Read, nullptr), err::InvalidParameter);

    RegKey software = 0, msinfo = 0, again = 0;
    // With a result pointer, an unknown handle is reported as such.
    QCOMPARE(api.RegOpenKeyExA(RegKey(0x4321), "SOFTWARE", 0, access::Read, &software), err::InvalidHandle);
    // Names match regardless of case: "software" opens SOFTWARE.
    QCOMPARE(api.RegOpenKeyExA(hklm, "software", 0, access::Read, &software), 0);
    // Below an open key, by a path relative to it.
    QCOMPARE(api.RegOpenKeyExA(software, "Microsoft\\Shared Tools\\MSINFO", 0, access::Read, &msinfo), 0);
    // A null subkey opens the same key again, as a handle of its own.
    QCOMPARE(api.RegOpenKeyExA(msinfo, nullptr, 0, access::Read, &again), 0);
    QVERIFY(software != msinfo && msinfo != again);

    DWORD type = 0, size = 0;
    // No buffer: the size needed.
    QCOMPARE(api.RegQueryValueExA(again, "PATH", nullptr, &type, nullptr, &size), 0);
    QCOMPARE(size, DWORD(17));
    QCOMPARE(type, regtype::Sz);
    unsigned char small[4];
    size = sizeof small;
    // A 4-byte buffer is too small: MoreData, with size set to the 17 bytes needed.
    QCOMPARE(api.RegQueryValueExA(again, "PATH", nullptr, &type, small, &size), err::MoreData);
    QCOMPARE(size, DWORD(17));
    // A buffer without a size is refused.
    QCOMPARE(api.RegQueryValueExA(again, "PATH", nullptr, &type, small, nullptr), err::InvalidParameter);
    DWORD reserved = 0;
    size = sizeof small;
    // A non-null reserved pointer is refused.
    QCOMPARE(api.RegQueryValueExA(again, "PATH", &reserved, &type, small, &size), err::InvalidParameter);

    // Three handles counted; the predefined root is not one of them.
    QCOMPARE(api.openHandles(), std::size_t(3));
    for (RegKey k : {software, msinfo, again})
        QCOMPARE(api.RegCloseKey(k), 0);
    // A closed handle is no longer valid, for queries or for a second close.
    QCOMPARE(api.RegQueryValueExA(again, "PATH", nullptr, &type, nullptr, &size), err::InvalidHandle);
    QCOMPARE(api.RegCloseKey(again), err::InvalidHandle);
    QCOMPARE(api.RegCloseKey(hklm), 0); // predefined keys close without complaint
    QCOMPARE(api.openHandles(), std::size_t(0));
}

void tst_registry::openHandleKeepsItsSnapshot()
{
    HiveFixture hive;
    QVERIFY(writeFile(hive.path, kMsinfoHive));
    HiveRegistry &api = hive.api;
    const QString &path = hive.path;
    const char *msinfo = kMsinfoKey;

    RegKey before = 0;
    QCOMPARE(api.RegOpenKeyExA(RootKey(HKeyLocalMachine), msinfo, 0, access::Read, &before), 0);
    // The file now holds only a header, without the key.
    QVERIFY(writeFile(path, "Windows Registry Editor Version 5.00\r\n"));
    DWORD size = 0;
    // The handle opened before the rewrite still answers from what it read then.
    QCOMPARE(api.RegQueryValueExA(before, "PATH", nullptr, nullptr, nullptr, &size), 0);
    RegKey after = 0;
    // A new open reads the rewritten file, where the key is gone.
    QCOMPARE(api.RegOpenKeyExA(RootKey(HKeyLocalMachine), msinfo, 0, access::Read, &after), err::FileNotFound);
    QCOMPARE(api.RegCloseKey(before), 0);
}

void tst_registry::hiveLookup()
{
    // Saved so the process environment can be put back at the end.
    const QByteArray savedHive = qgetenv("PLINDER_REGISTRY_HIVE");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedHome = qgetenv("HOME");

    qputenv("HOME", "/home/someone");
    qunsetenv("PLINDER_REGISTRY_HIVE");
    qputenv("XDG_CONFIG_HOME", "/cfg");
    // An absolute XDG_CONFIG_HOME is used when PLINDER_REGISTRY_HIVE is unset.
    QCOMPARE(DefaultHivePath(), "/cfg/Plinder/machine.reg"s);
    qputenv("XDG_CONFIG_HOME", "relative/cfg"); // not absolute: ignored
    QCOMPARE(DefaultHivePath(), "/home/someone/.config/Plinder/machine.reg"s);
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(DefaultHivePath(), "/home/someone/.config/Plinder/machine.reg"s);
    // An empty PLINDER_REGISTRY_HIVE counts as unset.
    qputenv("PLINDER_REGISTRY_HIVE", "");
    QCOMPARE(DefaultHivePath(), "/home/someone/.config/Plinder/machine.reg"s);
    qputenv("PLINDER_REGISTRY_HIVE", "/srv/hive.reg");
    // A non-empty PLINDER_REGISTRY_HIVE wins over both of the others.
    QCOMPARE(DefaultHivePath(), "/srv/hive.reg"s);

    // The system registry follows the lookup at each open.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("machine.reg"));
    qputenv("PLINDER_REGISTRY_HIVE", path.toLocal8Bit());
    std::string keyVal;
    // The file does not exist yet, so the read fails.
    QCOMPARE(ReadKeyValue(SystemRegistry(), HKeyLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", keyVal),
             KeyValueResult::NotRead);
    QVERIFY(writeFile(path, kMsinfoHive));
    // Written after the first read, yet found: the path is looked up again at this open.
    QCOMPARE(ReadKeyValue(SystemRegistry(), HKeyLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", keyVal),
             KeyValueResult::Read);
    QCOMPARE(keyVal, "/usr/bin/sysinfo"s);

    auto restore = [](const char *name, const QByteArray &value) {
        // qgetenv gives a null array for an unset variable, so unset and set-but-empty are told
        // apart.
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    };
    restore("PLINDER_REGISTRY_HIVE", savedHive);
    restore("XDG_CONFIG_HOME", savedConfig);
    restore("HOME", savedHome);
}

// Files that are no hive, or too large to be one, are refused at once:
// nothing is read without end, waited on, or thrown out of the layer.
void tst_registry::hostileHiveFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::newRow("folder") << "folder" << int(err::AccessDenied);
    QTest::newRow("FIFO without a writer") << "fifo" << int(err::AccessDenied);
    QTest::newRow("endless device") << "/dev/zero" << int(err::AccessDenied);
    QTest::newRow("one byte over the limit") << "over" << int(err::BadDb);
    QTest::newRow("at the limit") << "at" << 0;
}

void tst_registry::hostileHiveFiles()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("machine.reg"));
    // A limit 100 bytes past the base hive, small enough to make over-limit files cheaply.
    const std::size_t limit = std::size_t(kMsinfoHive.size()) + 100;
    // The ';' starts a comment line after the hive's last line, padded with x to exactly the
    // limit: with a 150-byte hive the limit is 250 and 99 x's follow, 150 + 1 + 99 = 250.
    const QByteArray atLimit = kMsinfoHive + ';' + QByteArray(int(limit) - kMsinfoHive.size() - 1, 'x');
    if (kind == QLatin1String("folder"))
        path = dir.path();
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind.startsWith(u'/'))
        path = kind;
    else
        QVERIFY(writeFile(path, kind == QLatin1String("at") ? atLimit : atLimit + 'x'));
    // The second argument sets the reader's size limit for this hive.
    HiveRegistry api(path.toStdString(), limit);
    RegKey key = 0;
    QCOMPARE(api.RegOpenKeyExA(RootKey(HKeyLocalMachine), kMsinfoKey, 0, access::Read, &key), status);
    if (status == 0)
        QCOMPARE(api.RegCloseKey(key), 0);
    // Neither refusal nor success leaves a handle open.
    QCOMPARE(api.openHandles(), std::size_t(0));
}

void tst_registry::noExceptionLeavesTheLayer()
{
    // As the Windows functions do, a failure comes back as a code.
    HiveRegistry noMemory([]() -> std::string { throw std::bad_alloc(); });
    RegKey key = 0x99;
    QCOMPARE(noMemory.RegOpenKeyExA(RootKey(HKeyLocalMachine), kMsinfoKey, 0, access::Read, &key),
             err::NotEnoughMemory);
    // Even when the open fails by exception, the out key is reset from 0x99 to zero.
    QCOMPARE(key, RegKey(0));
    HiveRegistry failing([]() -> std::string { throw std::runtime_error("lookup failed"); });
    // Any other exception comes back as a bad database.
    QCOMPARE(failing.RegOpenKeyExA(RootKey(HKeyLocalMachine), kMsinfoKey, 0, access::Read, &key), err::BadDb);
    std::string keyVal;
    // ReadKeyValue turns the failed open into NotRead.
    QCOMPARE(ReadKeyValue(noMemory, HKeyLocalMachine, kMsinfoKey, "PATH", keyVal), KeyValueResult::NotRead);
}

// Shapes that once took memory or time growing with the square of the
// file's size: the lookup runs in a process of its own under an address
// space limit far below what they took.
void tst_registry::hostileShapesInBoundedMemory_data()
{
    QTest::addColumn<QByteArray>("hive");
    QTest::addColumn<QString>("subKey");
    QTest::addColumn<int>("status");
    const int levels = 50000;
    QString deep = QStringLiteral("a");
    // The same 50,000 names as the key in deepHive(levels).
    for (int i = 1; i < levels; ++i)
        deep += QStringLiteral("\\a");
    QTest::newRow("key 50,000 levels deep") << deepHive(levels) << deep << 0;
    // One level further down does not exist.
    QTest::newRow("below the deep key") << deepHive(levels) << deep + QStringLiteral("\\a") << int(err::FileNotFound);
    const QByteArray deletions = deletionsHive(50000);
    // K8 was made and deleted, so it is gone.
    QTest::newRow("50,000 deletions: a deleted key") << deletions << "S\\K8" << int(err::FileNotFound);
    // K7 was deleted but K7\Back made afterwards, so the path exists again.
    QTest::newRow("50,000 deletions: one made again") << deletions << "S\\K7\\Back" << 0;
}

void tst_registry::hostileShapesInBoundedMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the shadow memory alone would exceed the limit.
    QSKIP("an address space limit does not fit AddressSanitizer's shadow memory");
#endif
    QFETCH(QByteArray, hive);
    QFETCH(QString, subKey);
    QFETCH(int, status);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("machine.reg"));
    QVERIFY(writeFile(path, hive));
    // 256 MB of address space; the limit on the hive's size is raised to fit.
    QProcess p;
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("ulimit -v 262144 && exec \"$0\" \"$@\""),
             QStringLiteral(PLINDER_REGOPEN), path, subKey, QStringLiteral("20019"),
             QString::number(hive.size())});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // Exit code 0 means regopen got as far as printing a status; a run that ran out of memory
    // would not end this way.
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardOutput().trimmed().toInt(), status);
}

// Runs with a QCoreApplication only, as no widgets are used.
QTEST_GUILESS_MAIN(tst_registry)
#include "tst_registry.moc"
