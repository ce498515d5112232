/*
 * Keeps recovery copies in one private folder as pairs of files named after a copy id, an RTF file
 * and a JSON record. Each run has an instance id that begins every copy id and names a lock file
 * it holds for the whole run. prepare must succeed before anything else. lockInstance is taken
 * before the first write. write stores the RTF and then its record, and remove deletes both. scan
 * finds instances whose lock can now be taken, adopts their locks, and reports their copies with a
 * state. It then drops the oldest of them while the folder is over its total bound.
 */
#include "documents/RecoveryFolder.h"

#include "platform/AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plinder {

// Gives tr() a translation context for the folder's messages and for the free functions.
class RecoveryText {
    Q_DECLARE_TR_FUNCTIONS(plinder::RecoveryText)
};

namespace {

// DecodeRecord rejects any record whose "format" differs, so records of another layout never
// decode into wrong fields.
constexpr int kRecordFormat = 1;
// A record is a few hundred bytes; anything much larger is not one.
constexpr qint64 kMaxRecordBytes = 64 * 1024;

const QString kRtf = QStringLiteral(".rtf");
const QString kRecord = QStringLiteral(".json");
const QString kLock = QStringLiteral(".lock");

QJsonObject stampToJson(const DiskStamp &s)
{
    // As text: nanoseconds and inode numbers do not fit a JSON number.
    return {{QStringLiteral("exists"), s.exists},
            {QStringLiteral("size"), QString::number(s.size)},
            {QStringLiteral("modified"), QString::number(s.modified)},
            {QStringLiteral("device"), QString::number(s.device)},
            {QStringLiteral("inode"), QString::number(s.inode)}};
}

// Every numeric field must be a string that parses. A missing one reads as an empty string and
// fails, so the record is refused. A missing "exists" reads as false.
bool stampFromJson(const QJsonObject &o, DiskStamp *s)
{
    bool ok[4] = {};
    s->exists = o.value(QStringLiteral("exists")).toBool();
    s->size = o.value(QStringLiteral("size")).toString().toLongLong(&ok[0]);
    s->modified = o.value(QStringLiteral("modified")).toString().toLongLong(&ok[1]);
    s->device = o.value(QStringLiteral("device")).toString().toULongLong(&ok[2]);
    s->inode = o.value(QStringLiteral("inode")).toString().toULongLong(&ok[3]);
    return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; });
}

// Reads at most `limit` bytes of a file that is no symbolic link; nothing
// when it is larger, a link, or unreadable.
std::optional<QByteArray> readSmallFile(const QString &path, qint64 limit)
{
    // With O_NOFOLLOW the open fails when the last path component is a link, so the file checked
    // is the file read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    // Once QFile has the descriptor it closes it itself. Only when it fails to take it is the
    // descriptor closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // Reading one byte past the limit tells a file of exactly `limit` bytes (kept) from a larger
    // one. With a limit of 65536, reading 65537 bytes means too large.
    const QByteArray data = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError || data.size() > limit)
        return std::nullopt;
    return data;
}

qint64 nanosecondsOf(const QDateTime &t)
{
    // Milliseconds times a million, to compare with a stamp's modification time in nanoseconds:
    // 1500 ms becomes 1,500,000,000.
    return t.toMSecsSinceEpoch() * 1000000;
}

} // namespace

QByteArray EncodeRecord(const RecoveryRecord &record)
{
    // The time is written in UTC with milliseconds so that DecodeRecord reads back the same
    // instant whatever the local zone.
    const QJsonObject o{{QStringLiteral("format"), kRecordFormat},
                        {QStringLiteral("caption"), record.caption},
                        {QStringLiteral("path"), record.path},
                        {QStringLiteral("untitled"), record.untitled},
                        {QStringLiteral("written"), record.written.toUTC().toString(Qt::ISODateWithMs)},
                        {QStringLiteral("stamp"), stampToJson(record.stamp)}};
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

std::optional<RecoveryRecord> DecodeRecord(const QByteArray &text)
{
    // The size is checked before parsing, so an oversized file costs no parse.
    if (text.size() > kMaxRecordBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return std::nullopt;
    const QJsonObject o = json.object();
    if (o.value(QStringLiteral("format")).toInt() != kRecordFormat)
        return std::nullopt;
    RecoveryRecord r;
    r.caption = o.value(QStringLiteral("caption")).toString();
    r.path = o.value(QStringLiteral("path")).toString();
    r.untitled = o.value(QStringLiteral("untitled")).toInt();
    r.written = QDateTime::fromString(o.value(QStringLiteral("written")).toString(), Qt::ISODateWithMs);
    // Only caption, written time and stamp are required. An empty path and an untitled number of 0
    // are accepted.
    if (r.caption.isEmpty() || !r.written.isValid() || !o.value(QStringLiteral("stamp")).isObject()
        || !stampFromJson(o.value(QStringLiteral("stamp")).toObject(), &r.stamp))
        return std::nullopt;
    return r;
}

// Id128 gives 32 hex digits without braces or dashes, the form that scan's patterns expect.
RecoveryFolder::RecoveryFolder(QString path, Bounds bounds)
    : m_path(std::move(path)), m_bounds(bounds), m_instance(QUuid::createUuid().toString(QUuid::Id128))
{
}

RecoveryFolder::~RecoveryFolder() = default;

QString RecoveryFolder::DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/recovery");
}

bool RecoveryFolder::prepare(QString *reason)
{
    const QByteArray name = QFile::encodeName(m_path);
    const QFileInfo info(m_path);
    // A link is neither followed nor replaced. The folder is made 0700 from the start, and EEXIST
    // is accepted when another process made it meanwhile.
    if (!info.isSymLink() && !info.exists()) {
        QDir().mkpath(info.absolutePath());
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
            *reason = RecoveryText::tr("%1 cannot be made: %2").arg(m_path, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
    }
    // Opened without following a link, then checked and tightened through
    // the same handle: what is checked is what is used.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *reason = errno == ELOOP || errno == ENOTDIR
                      ? RecoveryText::tr("%1 is not a folder of its own (a link or a file)").arg(m_path)
                      : RecoveryText::tr("%1 cannot be opened: %2").arg(m_path, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    // Ownership is checked against the effective user. Any mode other than exactly 0700, special
    // bits included, is tightened through the same descriptor.
    if (ok && st.st_uid != ::geteuid()) {
        *reason = RecoveryText::tr("%1 belongs to another user").arg(m_path);
        ok = false;
    } else if (ok && (st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        *reason = RecoveryText::tr("%1 cannot be made private: %2").arg(m_path, QString::fromLocal8Bit(strerror(errno)));
        ok = false;
    }
    ::close(fd);
    return ok;
}

QString RecoveryFolder::newCopyId()
{
    // The serial grows with each call, so copy ids never repeat within a run. The instance part
    // keeps them apart across runs.
    return m_instance + QLatin1Char('-') + QString::number(++m_serial);
}

QString RecoveryFolder::rtfPathOf(const QString &id) const
{
    return m_path + QLatin1Char('/') + id + kRtf;
}

QString RecoveryFolder::recordPathOf(const QString &id) const
{
    return m_path + QLatin1Char('/') + id + kRecord;
}

bool RecoveryFolder::lockInstance(QString *reason)
{
    // The lock is taken once and kept in m_lock for the folder's lifetime; later calls succeed at
    // once.
    if (m_lock)
        return true;
    auto lock = std::make_unique<QLockFile>(m_path + QLatin1Char('/') + m_instance + kLock);
    // Held for the whole run: only a gone process makes it stale, never its age.
    lock->setStaleLockTime(0);
    // A timeout of 0 tries once without waiting.
    if (!lock->tryLock(0)) {
        *reason = RecoveryText::tr("the lock in %1 cannot be taken").arg(m_path);
        return false;
    }
    m_lock = std::move(lock);
    return true;
}

void RecoveryFolder::write(const QString &id, const QByteArray &rtf, const RecoveryRecord &record) const
{
    const auto writeOne = [](const QString &path, const QByteArray &bytes) {
        // QSaveFile writes through a link to its target: a link here is removed, never followed.
        if (QFileInfo(path).isSymLink())
            QFile::remove(path);
        QSaveFile file(path);
        // Permissions are set to owner-only before any bytes are written. Any failing step throws
        // with the file's error text, and uncommitted data does not replace the file.
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || file.write(bytes) != bytes.size() || !file.commit())
            throw AppError(ErrorNumber::PathFileAccess, path + QStringLiteral(": ") + file.errorString());
    };
    // The copy first: a record always names a whole copy.
    writeOne(rtfPathOf(id), rtf);
    // The record comes second, so a failure writing the RTF leaves any earlier record naming the
    // earlier complete copy.
    writeOne(recordPathOf(id), EncodeRecord(record));
}

void RecoveryFolder::remove(const QString &id) const
{
    // The record goes first. A removal cut short leaves an RTF without a record, which scan
    // reports as damaged.
    QFile::remove(recordPathOf(id));
    QFile::remove(rtfPathOf(id));
}

RecoveryScan RecoveryFolder::scan()
{
    // A copy is 32 lowercase hex digits of instance, a dash, a serial of 1 to 9 digits, and .rtf
    // or .json. Leftovers are such names followed by a dot and more.
    static const QRegularExpression copyName(QStringLiteral("^([0-9a-f]{32})-[0-9]{1,9}\\.(rtf|json)$"));
    static const QRegularExpression leftover(QStringLiteral("^([0-9a-f]{32})-[0-9]{1,9}\\.(rtf|json)\\..+$"));
    static const QRegularExpression lockName(QStringLiteral("^([0-9a-f]{32})\\.lock$"));

    struct Found {
        QFileInfo rtf, record;
    };
    std::map<QString, Found> copies; // by copy id
    std::set<QString> instances, locks;
    QStringList leftovers;
    qint64 total = 0;
    const QDir dir(m_path);
    // Hidden and system entries are listed too, so no leftover escapes the scan. Links are skipped
    // below.
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (info.isSymLink())
            continue;
        const QString name = info.fileName();
        if (const auto m = copyName.match(name); m.hasMatch()) {
            // The id drops only the extension, so an instance's .rtf and .json files meet in one
            // entry.
            const QString id = name.left(name.lastIndexOf(QLatin1Char('.')));
            (m.captured(2) == QLatin1String("rtf") ? copies[id].rtf : copies[id].record) = info;
            instances.insert(m.captured(1));
            // The total counts copies of every instance, running ones and this one included,
            // though only those of gone instances can be dropped below.
            total += info.size();
        } else if (const auto t = leftover.match(name); t.hasMatch()) {
            leftovers << name;
            instances.insert(t.captured(1));
        } else if (const auto l = lockName.match(name); l.hasMatch()) {
            locks.insert(l.captured(1));
        }
    }

    // Whose instance is gone: its lock can be taken (and is kept, so that
    // no other instance offers the same copies).
    std::set<QString> gone;
    // Instances that left only a lock are tried too, so that lock is adopted.
    instances.insert(locks.begin(), locks.end());
    for (const QString &instance : instances) {
        if (instance == m_instance)
            continue;
        // Locks adopted by an earlier scan stay held in m_adopted, so those instances still count
        // as gone.
        if (m_adopted.count(instance)) {
            gone.insert(instance);
            continue;
        }
        const QString lockPath = m_path + QLatin1Char('/') + instance + kLock;
        if (QFileInfo(lockPath).isSymLink())
            continue;
        auto lock = std::make_unique<QLockFile>(lockPath);
        lock->setStaleLockTime(0);
        // With a stale time of 0 the lock is taken only when no living process holds it, however
        // old it is.
        if (lock->tryLock(0)) {
            gone.insert(instance);
            m_adopted[instance] = std::move(lock);
        }
    }
    for (const QString &name : std::as_const(leftovers)) {
        // The first 32 characters are the instance part of the name.
        if (gone.count(name.left(32)))
            QFile::remove(dir.filePath(name));
    }

    RecoveryScan result;
    for (const auto &[id, found] : copies) {
        if (!gone.count(id.left(32)))
            continue;
        RecoveryEntry e;
        e.id = id;
        e.rtfPath = rtfPathOf(id);
        e.bytes = found.rtf.size() + found.record.size();
        const std::optional<QByteArray> text =
            found.record.fileName().isEmpty() ? std::nullopt : readSmallFile(recordPathOf(id), kMaxRecordBytes);
        const std::optional<RecoveryRecord> record = text ? DecodeRecord(*text) : std::nullopt;
        if (record)
            e.record = *record;
        // Without a record, the time falls back to the modification time of whichever file exists.
        e.written = record ? record->written : (found.rtf.fileName().isEmpty() ? found.record : found.rtf).lastModified();
        // The checks run in order and the first that fails sets the state. An unreadable record
        // hides a missing or oversized RTF.
        if (!record) {
            e.state = RecoveryEntry::State::Damaged;
            e.problem = RecoveryText::tr("damaged: its record cannot be read");
        } else if (found.rtf.fileName().isEmpty()) {
            e.state = RecoveryEntry::State::Damaged;
            e.problem = RecoveryText::tr("damaged: the copy is missing");
        } else if (found.rtf.size() > m_bounds.copyBytes) {
            e.state = RecoveryEntry::State::TooLarge;
            e.problem = RecoveryText::tr("too large to read back");
        }
        if (record && !record->path.isEmpty()) {
            e.fileChange = ChangeSince(record->stamp, record->path);
            // A record without a stamp knows nothing of the file: whatever
            // is there now counts as changed.
            const DiskStamp now = StampOf(record->path);
            if (!record->stamp.exists && now.exists)
                e.fileChange = DiskChange::Changed;
            // The file counts as saved after the copy when it changed and its modification time is
            // later than the copy's written time. A copy written at 10:00:00.000 and a file
            // modified at 10:05 give true.
            e.savedAfterCopy = e.fileChange == DiskChange::Changed && now.modified > nanosecondsOf(record->written);
        }
        result.entries << e;
    }

    // Oldest first out, until all copies in the folder fit the bound; those
    // of running instances stay.
    std::sort(result.entries.begin(), result.entries.end(),
              [](const RecoveryEntry &a, const RecoveryEntry &b) { return a.written > b.written; });
    // The entries are sorted newest first, so takeLast drops the oldest. With a total of 12 MB, a
    // bound of 10 MB and an oldest gone copy of 3 MB, one copy goes and 9 MB remain. The loop also
    // stops when no gone copy is left, even if the folder is still over the bound.
    while (total > m_bounds.totalBytes && !result.entries.isEmpty()) {
        const RecoveryEntry oldest = result.entries.takeLast();
        remove(oldest.id);
        total -= oldest.bytes;
        ++result.dropped;
    }
    return result;
}

} // namespace plinder
