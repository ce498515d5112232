// What one recovery copy of a large document costs, split as the program
// splits it: the RTF made on the interface thread in steps of 8 ms (the
// longest step is what typing can feel), the two files written on the
// copying thread. Beside it, the RTF made in one go, and the other way it
// could go: a snapshot (QTextDocument::clone) on the interface thread, to
// make the RTF elsewhere.
//
//   recovery_bench FILE [--repeat N]
//
// FILE is the document to copy, e.g. the 10 MB one bench/rtf generates
// (RTFBENCH_KEEP=1 rtfbench --sizes 10 keeps it). Median of N runs (5).
#include "documents/DocumentFile.h"
#include "documents/RecoveryFolder.h"
#include "rtf/writer/RtfWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Sample {
    double wall = 0, cpu = 0;
};

// Times `step` in wall and this thread's processor time.
template <typename F>
Sample timed(F &&step)
{
    QElapsedTimer wall;
    const double cpu0 = cpuMs();
    wall.start();
    step();
    return {wall.nsecsElapsed() / 1e6, cpuMs() - cpu0};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: recovery_bench FILE [--repeat N]\n");
        return 2;
    }
    const int repeat = args.size() > 3 && args[2] == QLatin1String("--repeat") ? std::max(1, args[3].toInt()) : 5;
    std::unique_ptr<QTextDocument> document;
    try {
        document = plinder::LoadDocument(args[1]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(args[1]), e.what());
        return 1;
    }
    QTemporaryDir dir;
    plinder::RecoveryFolder folder(dir.filePath(QStringLiteral("recovery")));
    QString reason;
    if (!folder.prepare(&reason) || !folder.lockInstance(&reason)) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        return 1;
    }
    const QString id = folder.newCopyId();
    plinder::RecoveryRecord record;
    record.caption = record.path = args[1];
    record.written = QDateTime::currentDateTimeUtc();

    std::vector<double> stepsCpu, longestStep, longestStepCpu, stepCount, rtfWall, rtfCpu, filesWall, filesCpu, cloneWall, cloneCpu, cloneRtfWall;
    qint64 bytes = 0;
    for (int i = 0; i < repeat; ++i) {
        QByteArray rtf;
        {
            plinder::rtf::RtfStepWriter steps(*document);
            double longest = 0, longestCpu = 0, cpu = 0;
            int count = 0;
            bool done = false;
            while (!done) {
                const Sample one = timed([&] { done = steps.writeFor(std::chrono::milliseconds(8)); });
                longest = std::max(longest, one.wall);
                longestCpu = std::max(longestCpu, one.cpu);
                cpu += one.cpu;
                ++count;
            }
            stepsCpu.push_back(cpu);
            longestStep.push_back(longest);
            longestStepCpu.push_back(longestCpu);
            stepCount.push_back(count);
        }
        const Sample write = timed([&] { rtf = plinder::rtf::WriteRtf(*document); });
        const Sample files = timed([&] { folder.write(id, rtf, record); });
        std::unique_ptr<QTextDocument> snapshot;
        const Sample clone = timed([&] { snapshot.reset(document->clone()); });
        const Sample cloneRtf = timed([&] { (void)plinder::rtf::WriteRtf(*snapshot); });
        bytes = rtf.size();
        rtfWall.push_back(write.wall);
        rtfCpu.push_back(write.cpu);
        filesWall.push_back(files.wall);
        filesCpu.push_back(files.cpu);
        cloneWall.push_back(clone.wall);
        cloneCpu.push_back(clone.cpu);
        cloneRtfWall.push_back(cloneRtf.wall);
    }
    std::printf("recovery copy of %s: %d characters, %.1f MB of RTF (median of %d)\n",
                qPrintable(args[1]), document->characterCount(), bytes / 1e6, repeat);
    std::printf("  interface thread: RTF made in %3.0f steps %8.1f ms cpu, longest step %.1f ms wall %.1f ms cpu\n",
                median(stepCount), median(stepsCpu), median(longestStep), median(longestStepCpu));
    std::printf("  not taken: RTF made in one go         %8.1f ms wall %8.1f ms cpu\n", median(rtfWall),
                median(rtfCpu));
    std::printf("  copying thread:   both files written  %8.1f ms wall %8.1f ms cpu\n", median(filesWall),
                median(filesCpu));
    std::printf("  not taken: snapshot by clone          %8.1f ms wall %8.1f ms cpu (then RTF %.1f ms wall)\n",
                median(cloneWall), median(cloneCpu), median(cloneRtfWall));
    return 0;
}
