#include "documents/RecoveryCopies.h"

#include "documents/RichTextBox.h"
#include "documents/Workspace.h"
#include "documents/frmDocument.h"
#include "platform/AppError.h"
#include "rtf/writer/RtfWriter.h"

#include <QFileInfo>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>

#include <chrono>
#include <memory>
#include <new>
#include <utility>

namespace plinder {

// The copy of one watched document: a child of its window, so it goes
// when the window does, and its copy with it.
class DocumentCopy : public QObject {
public:
    DocumentCopy(RecoveryCopies &owner, frmDocument &document, RecoverySchedule::Delays delays,
                 RecoverySchedule::Clock clock)
        : QObject(&document), document(document), owner(&owner), schedule(delays, std::move(clock), this)
    {
        setObjectName(QStringLiteral("recoveryCopy"));
    }
    ~DocumentCopy() override
    {
        if (owner)
            owner->removeCopy(*this);
    }

    frmDocument &document;
    QPointer<RecoveryCopies> owner;
    RecoverySchedule schedule;
    QString id;             // named at the first copy
    bool onDisk = false;    // a copy was asked for and not removed since
    bool inFlight = false;  // being written
    bool again = false;     // due again while being written

    // The RTF being made, a step at a time between the window's events.
    std::unique_ptr<rtf::RtfStepWriter> making;
    RecoveryRecord record;  // of the copy being made
    QStringList thenRemove; // old copies that go once this one is written
    QTimer steps;           // runs the next step once the events are handled
    QTimer retry;           // a copy given up for a change waits for a pause

    void stopMaking()
    {
        making.reset();
        steps.stop();
    }
};

namespace {

// The copy of a watched document (DocumentCopy has no meta-object of its
// own, so it is found by name).
DocumentCopy *copyOf(const frmDocument &document)
{
    return static_cast<DocumentCopy *>(
        document.findChild<QObject *>(QStringLiteral("recoveryCopy"), Qt::FindDirectChildrenOnly));
}

RecoveryRecord recordOf(const frmDocument &document)
{
    RecoveryRecord record;
    record.caption = document.Caption();
    if (IsUntitledCaption(record.caption)) {
        record.untitled = record.caption.section(QLatin1Char(' '), -1).toInt();
    } else {
        record.path = record.caption;
        record.stamp = document.rtfText->StampOf(record.path);
    }
    record.written = QDateTime::currentDateTimeUtc();
    return record;
}

// The first document as start-up made it: untitled, empty and unchanged.
bool isPristine(const frmDocument &document)
{
    return IsUntitledCaption(document.Caption()) && !document.rtfText->IsModified()
           && document.rtfText->document()->isEmpty();
}

} // namespace

RecoveryCopies::RecoveryCopies(RecoveryFolder &folder, RecoverySchedule::Delays delays, RecoverySchedule::Clock clock,
                               QObject *parent)
    : QObject(parent), m_folder(folder), m_delays(delays), m_clock(std::move(clock))
{
    m_pool.setMaxThreadCount(1);
}

RecoveryCopies::~RecoveryCopies()
{
    m_pool.waitForDone();
}

std::optional<RecoveryScan> RecoveryCopies::start(QString *reason)
{
    m_enabled = m_folder.prepare(reason);
    if (!m_enabled)
        return std::nullopt;
    return m_folder.scan();
}

void RecoveryCopies::watch(frmDocument *document)
{
    if (!m_enabled || !document || copyOf(*document))
        return;
    auto *copy = new DocumentCopy(*this, *document, m_delays, m_clock);
    RichTextBox *editor = document->rtfText;
    connect(editor, &QTextEdit::textChanged, copy, [copy, editor] { copy->schedule.changed(editor->IsModified()); });
    connect(editor, &RichTextBox::ModifiedChanged, copy, [this, copy](bool modified) {
        copy->schedule.changed(modified);
        if (!modified)
            removeCopy(*copy);
    });
    connect(&copy->schedule, &RecoverySchedule::CopyDue, copy, [this, copy] { copyNow(*copy); });
    copy->steps.setInterval(0);
    connect(&copy->steps, &QTimer::timeout, copy,
            [this, copy] { step(*copy, std::chrono::milliseconds(m_delays.step)); });
    copy->retry.setSingleShot(true);
    copy->retry.setInterval(int(m_delays.retry));
    connect(&copy->retry, &QTimer::timeout, copy, [this, copy] { copyNow(*copy); });
    // A change while the RTF is being made would leave it half old, half
    // new: it is made again from the start once the typing pauses.
    connect(editor->document(), &QTextDocument::contentsChange, copy, [this, copy] {
        if (copy->making) {
            copy->stopMaking();
            m_making.remove(copy);
            copy->retry.start();
        } else if (copy->retry.isActive()) {
            copy->retry.start();
        }
    });
    if (editor->IsModified())
        copy->schedule.changed(true);
}

void RecoveryCopies::copyNow(DocumentCopy &copy, const QStringList &thenRemove)
{
    copy.thenRemove += thenRemove;
    copy.retry.stop();
    if (!m_enabled || !copy.document.rtfText->IsModified())
        return;
    if (copy.inFlight) {
        copy.again = true;
        return;
    }
    if (copy.making)
        return;
    QString reason;
    if (!m_folder.lockInstance(&reason)) {
        Q_EMIT Problem(tr("No recovery copy is kept: %1").arg(reason));
        return;
    }
    if (copy.id.isEmpty()) {
        copy.id = m_folder.newCopyId();
        m_ids.insert(copy.id);
    }
    copy.record = recordOf(copy.document);
    // The RTF is made here, on the interface thread, a few milliseconds at a
    // time between the window's events: a snapshot to make it elsewhere
    // (QTextDocument::clone) costs several times more than making it
    // (bench/recovery). Only the files are written on the copying thread.
    try {
        copy.making = std::make_unique<rtf::RtfStepWriter>(*copy.document.rtfText->document());
    } catch (const std::bad_alloc &) {
        Q_EMIT Problem(tr("No recovery copy of %1 was written: not enough memory").arg(copy.record.caption));
        return;
    }
    m_making.insert(&copy);
    step(copy, std::chrono::milliseconds(m_delays.step));
}

void RecoveryCopies::step(DocumentCopy &copy, std::chrono::milliseconds budget)
{
    if (!copy.making)
        return;
    QByteArray rtf;
    try {
        if (!copy.making->writeFor(budget)) {
            copy.steps.start();
            return;
        }
        rtf = copy.making->take();
    } catch (const std::bad_alloc &) {
        copy.stopMaking();
        m_making.remove(&copy);
        Q_EMIT Problem(tr("No recovery copy of %1 was written: not enough memory").arg(copy.record.caption));
        return;
    }
    copy.stopMaking();
    m_making.remove(&copy);
    if (rtf.size() > m_folder.bounds().copyBytes) {
        Q_EMIT Problem(
            tr("No recovery copy of %1 was written: %2").arg(copy.record.caption, tr("too large to read back")));
        return;
    }
    copy.inFlight = true;
    copy.onDisk = true;
    m_pool.start([this, folder = &m_folder, id = copy.id, record = copy.record, rtf,
                  thenRemove = std::exchange(copy.thenRemove, {}), target = QPointer<DocumentCopy>(&copy)] {
        QString problem;
        try {
            folder->write(id, rtf, record);
            // The old copy goes only once the new one is safe.
            for (const QString &old : thenRemove)
                folder->remove(old);
        } catch (const AppError &e) {
            problem = e.description();
        }
        QMetaObject::invokeMethod(
            this, [this, target, problem, caption = record.caption] {
                if (!problem.isEmpty())
                    Q_EMIT Problem(tr("No recovery copy of %1 was written: %2").arg(caption, problem));
                written(target.data());
            },
            Qt::QueuedConnection);
    });
}

void RecoveryCopies::written(DocumentCopy *copy)
{
    if (!copy)
        return;
    copy->inFlight = false;
    if (copy->again) {
        copy->again = false;
        copyNow(*copy);
    }
}

void RecoveryCopies::removeCopy(DocumentCopy &copy)
{
    copy.schedule.cancel();
    copy.again = false;
    copy.stopMaking();
    copy.retry.stop();
    m_making.remove(&copy);
    // Copies the document was restored from go too: what they held is now
    // saved, or was let go.
    QStringList gone = std::exchange(copy.thenRemove, {});
    if (copy.onDisk)
        gone.append(copy.id);
    copy.onDisk = false;
    if (gone.isEmpty())
        return;
    // After any write of it still queued: the pool keeps the order.
    m_pool.start([folder = &m_folder, gone] {
        for (const QString &id : gone)
            folder->remove(id);
    });
}

bool RecoveryCopies::restore(const RecoveryEntry &entry, Workspace &workspace, QString *problem)
{
    if (entry.state != RecoveryEntry::State::Ready) {
        *problem = entry.problem;
        return false;
    }
    // A link put there since the scan is not followed out of the folder.
    if (QFileInfo(entry.rtfPath).isSymLink()) {
        *problem = tr("damaged: %1").arg(tr("the copy is a link"));
        return false;
    }
    std::unique_ptr<QTextDocument> text;
    try {
        FileLimits limits;
        limits.bytes = m_folder.bounds().copyBytes;
        text = LoadDocument(entry.rtfPath, limits);
    } catch (const AppError &e) {
        *problem = tr("damaged: %1").arg(e.description());
        return false;
    } catch (const std::bad_alloc &) {
        *problem = tr("not enough memory");
        return false;
    }
    frmDocument *target = workspace.ActiveForm();
    if (!target || !isPristine(*target)) {
        workspace.CreateDocumentWindow();
        target = workspace.ActiveForm();
    }
    if (!target) {
        *problem = tr("no document window could be opened");
        return false;
    }
    const QString path = entry.record.path;
    DiskStamp stamp = entry.record.stamp;
    // Nothing known of the file: one there now counts as changed, so Save
    // asks before writing over it.
    if (!path.isEmpty() && !stamp.exists && QFileInfo::exists(path))
        stamp = DiskStamp{true, -1, 0, 0, 0};
    if (!path.isEmpty())
        target->setCaption(path);
    target->rtfText->Restore(std::move(text), path, stamp);
    watch(target);
    if (DocumentCopy *copy = copyOf(*target)) {
        copy->schedule.cancel();
        copyNow(*copy, {entry.id});
    }
    return true;
}

void RecoveryCopies::discard(const RecoveryEntry &entry)
{
    m_folder.remove(entry.id);
}

void RecoveryCopies::waitForWrites()
{
    // Copies being made are made to the end now.
    const QSet<DocumentCopy *> making = m_making;
    for (DocumentCopy *copy : making)
        step(*copy, std::chrono::hours(1));
    m_pool.waitForDone();
}

void RecoveryCopies::finish()
{
    m_pool.waitForDone();
    for (const QString &id : std::as_const(m_ids))
        m_folder.remove(id);
    m_ids.clear();
    m_enabled = false;
}

} // namespace plinder
