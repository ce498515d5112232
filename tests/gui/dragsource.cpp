// A window to drag from, for the real-window drop test: a press on it starts
// a drag of the files named on the command line (or of --text TEXT) that
// offers a copy or a move and proposes the move. Once the drag ends it
// prints what the drop answered ("copy", "move" or "ignore"), and quits a
// little later.
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

namespace {

class Source : public QLabel {
public:
    explicit Source(QMimeData *data) : QLabel(QStringLiteral("drag source")), m_data(data)
    {
        setWindowTitle(QStringLiteral("Drag source"));
        setAlignment(Qt::AlignCenter);
        resize(200, 120);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        if (!m_data)
            return;
        auto *drag = new QDrag(this);
        drag->setMimeData(m_data);
        m_data = nullptr;
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        QTextStream(stdout) << (done == Qt::CopyAction ? "copy" : done == Qt::MoveAction ? "move" : "ignore")
                            << Qt::endl;
        // The drag ends at the drop; the program dropped on asks for the
        // data after that, so this one stays a while to give it.
        QTimer::singleShot(3000, qApp, &QApplication::quit);
    }

private:
    QMimeData *m_data;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    auto *data = new QMimeData;
    if (args.size() == 2 && args[0] == QLatin1String("--text")) {
        data->setText(args[1]);
    } else {
        QList<QUrl> urls;
        QString text;
        for (const QString &path : args) {
            urls << QUrl::fromLocalFile(path);
            text += QUrl::fromLocalFile(path).toString() + u'\n';
        }
        data->setUrls(urls);
        data->setText(text); // as file managers offer it
    }
    Source source(data);
    source.show();
    return app.exec();
}
