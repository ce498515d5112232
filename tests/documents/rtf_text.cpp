// Prints what our RTF reader makes of a file, as plain text; used by the
// real-window tests to check files the program wrote.
#include "documents/rtf/RtfDocument.h"
#include "platform/AppError.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: rtf_text FILE\n";
        return 2;
    }
    try {
        QTextStream(stdout) << plinder::rtf::LoadDocument(args[1])->toPlainText() << '\n';
    } catch (const plinder::AppError &e) {
        QTextStream(stderr) << e.description() << '\n';
        return 1;
    }
    return 0;
}
