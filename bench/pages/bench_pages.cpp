// bench_pages [ROUNDS] [HELPER]: the reading pane's helper as the program drives it (PageSource):
// its start until the engine has answered, then ROUNDS rounds (default 20) of two documents in
// turn, a one-page record in Chinese and a 30-page one with tables, each timed from the request of
// its first page to the page's pixels in the program (fitted to 800 px), and the helper's resident
// memory at the end. Build Release for figures: the helper's own drawing is what is measured.
#include "documents.h"

#include "platform/widgets/page_source.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    QTemporaryDir work;
    platform::PageSource::Settings settings;
    settings.helper = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(QUORLIN_PAGES_EXECUTABLE);
    settings.engine_folder = QStringLiteral("/usr/lib/libreoffice/program");
    settings.recycle_after = 1000000;
    settings.watchdog_ms = 60000;
    const QString folder = work.filePath(QStringLiteral("pages"));
    platform::PageSource source(folder, settings);

    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(work.filePath(QString::fromLatin1(name)));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return QFile::encodeName(file.fileName());
    };
    const QByteArray documents[] = {write("one", pages_bench::one_page()),
                                    write("thirty", pages_bench::thirty_pages())};

    bool answered = false;
    QEventLoop loop;
    QObject::connect(&source, &platform::PageSource::page_ready, &loop, [&] {
        answered = true;
        loop.quit();
    });
    QObject::connect(&source, &platform::PageSource::failed, &loop, [&](unsigned, const QString& why) {
        std::fprintf(stderr, "bench_pages: %s\n", qPrintable(why));
        loop.quit();
    });
    const auto draw = [&](unsigned read, const QByteArray& file) {
        answered = false;
        QElapsedTimer timer;
        timer.start();
        source.request(read, file, 0, 800, 1000);
        loop.exec();
        // Every read loads its document anew, as the program's reads do.
        source.close_document();
        return answered ? double(timer.nsecsElapsed()) / 1e6 : -1.0;
    };

    QElapsedTimer start;
    start.start();
    source.start();
    while (source.engine_version().isEmpty() && source.running() && start.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double started = double(start.nsecsElapsed()) / 1e6;
    unsigned read = 0;
    const double first = draw(++read, documents[0]);
    std::vector<double> times[2];
    for (int round = 0; round < rounds; ++round)
        for (int d = 0; d < 2; ++d) {
            const int which = (round + d) % 2;  // rotating: neither always goes first
            times[which].push_back(draw(++read, documents[which]));
        }
    std::printf("engine %s\n", qPrintable(source.engine_version()));
    std::printf("helper start %.0f ms, first document %.0f ms\n", started, first);
    for (int d = 0; d < 2; ++d) {
        const auto [low, high] = std::minmax_element(times[d].begin(), times[d].end());
        std::printf("%-9s page 1: median %.0f ms (%.0f-%.0f), %zu rounds\n", d == 0 ? "one page" : "30 pages",
                    median(times[d]), *low, *high, times[d].size());
    }
    const long resident_kb = source.resident_kb();
    std::printf("helper resident %ld MB after %u documents\n", resident_kb < 0 ? -1 : resident_kb / 1024, read);
    return 0;
}
