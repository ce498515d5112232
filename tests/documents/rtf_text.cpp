// The program's own file handling from the command line, for tests that
// check files the program wrote or that need a process of its own (a file
// size limit, a small disk, another user):
//   rtf_text FILE            prints the document's plain text
//   rtf_text --convert IN OUT  opens IN and saves it as OUT
#include "documents/DocumentFile.h"
#include "platform/AppError.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool convert = args.size() == 4 && args[1] == QLatin1String("--convert");
    if (args.size() != 2 && !convert) {
        QTextStream(stderr) << "usage: rtf_text FILE\n       rtf_text --convert IN OUT\n";
        return 2;
    }
    try {
        if (convert) {
            plinder::SaveDocument(*plinder::LoadDocument(args[2]), args[3]);
            return 0;
        }
        QTextStream(stdout) << plinder::LoadDocument(args[1])->toPlainText() << '\n';
    } catch (const plinder::AppError &e) {
        QTextStream(stderr) << "rtf_text: " << e.description() << '\n';
        return 1;
    }
    return 0;
}
