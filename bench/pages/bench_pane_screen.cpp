// bench_pane_screen: reading a record as the screen shows it, the reading pane beside the word
// processor's road, in one run. Two built quorlins on a private X server (Xvfb), logged in to the
// same hospital: one with the pane, one with [reader] pane=0 and the real LibreOffice, already
// running (a first read starts it and the helper is warm before anything is timed). Each round
// reads a one-page record and a 30-page one on both roads, the order of documents and roads
// rotating. Each read is a double-click on the record list, timed from the end of the fetch (the
// copy's last close after writing, seen through inotify) to the last damage (XDamage) of what
// shows the page: the pane's window, or, for the word processor, the whole screen (its document
// window is new). Run through bench/pages/run, which makes the hospital and starts the database.
//   bench_pane_screen PORT DATABASE USER WARDCODE [ROUNDS]   (password in QUORLIN_BENCH_PASSWORD)
#include "change_floor.h"
#include "documents.h"
#include "floors.h"
#include "x_desktop.h"

#include "globals/mr.h"
#include "platform/core/dataview/store.h"
#include "platform/core/gbk.h"
#include "views/catalogue.h"
#include "views/d_pat_inward_all.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <X11/keysym.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace ward_bench;
using platform::Text;

namespace {

// The last time a copy of a read (mr_view-…) was closed after writing, as inotify reports it at
// once on a thread of its own: the end of the fetch.
class CopyWatch {
public:
    CopyWatch() : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        thread_ = std::thread([this] { read_events(); });
    }
    ~CopyWatch()
    {
        stop_ = true;
        thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    CopyWatch(const CopyWatch&) = delete;
    CopyWatch& operator=(const CopyWatch&) = delete;

    bool add(const QString& folder)
    {
        return fd_ >= 0 && inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CLOSE_WRITE) >= 0;
    }
    // The last close after `from`, 0 when none.
    std::int64_t last_after(std::int64_t from)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return last_ > from ? last_ : 0;
    }

private:
    void read_events()
    {
        alignas(inotify_event) char buffer[4096];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            const std::int64_t at = now_ns();
            for (ssize_t at_byte = 0; at_byte < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at_byte);
                if (e->len && std::string_view(e->name).starts_with("mr_view")) {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    last_ = at;
                }
                at_byte += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
    }

    int fd_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::int64_t last_ = 0;
    std::thread thread_;
};

// One quorlin as a user runs it, in a folder of its own (its quorlin.ini, its runtime folder with
// the copies, its settings).
struct Program {
    const char* road = "";
    QString folder;
    QProcess process;
    XWindow window = 0;
    int patient_x = 0, first_row_y = 0, row_height = 0;

    ~Program()
    {
        process.terminate();
        if (!process.waitForFinished(20000))
            process.kill();
        process.waitForFinished(5000);
    }
};

struct Figures {
    std::vector<double> from_fetch, from_click;
};

// The lists' columns in the window's pixels (layout units × 7/32): the patient list, the record list.
constexpr int patients_left = 69 * 7 / 32, patients_right = (69 + 1422) * 7 / 32;
constexpr int records_left = 1632 * 7 / 32, records_right = (1632 + 1211) * 7 / 32;
constexpr int pane_left = 2953 * 7 / 32;  // right of the lists

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: bench_pane_screen PORT DATABASE USER WARDCODE [ROUNDS]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString port = QString::fromLocal8Bit(argv[1]), database = QString::fromLocal8Bit(argv[2]);
    const QString user = QString::fromLocal8Bit(argv[3]), wardcode = QString::fromLocal8Bit(argv[4]);
    const int rounds = argc > 5 ? std::max(1, std::atoi(argv[5])) : 10;
    const QByteArray password = qgetenv("QUORLIN_BENCH_PASSWORD");
    const QString bin = QCoreApplication::applicationDirPath();
    const unsigned long highlight = 0x308cc6;  // the style's highlight of the lists' current row
    const QString dbparm = QStringLiteral("DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=") + port +
                           QStringLiteral(";Database=") + database;

    // Beds 1 to 3 of the ward and the documents their visits' lists make current: bed 1's read
    // once on each road before timing, bed 2's the one-page record, bed 3's the 30 pages.
    sqlca.DBMS = "odbc";
    sqlca.ServerName = "127.0.0.1";
    sqlca.Database = platform::to_text(database);
    sqlca.UserID = sqlca.LogID = platform::to_text(user);
    sqlca.LogPass = Text(password.toStdString());
    sqlca.DBParm = platform::to_text(QStringLiteral("ConnectString='") + dbparm + QLatin1Char('\''));
    sqlca.connect();
    if (!sqlca.is_connected()) {
        std::fprintf(stderr, "bench_pane_screen: %s\n", sqlca.SQLErrText.bytes().c_str());
        return 1;
    }
    platform::dataview::Store list(views::d_pat_inward_all());
    list.retrieve(sqlca);
    Text dept("");
    sqlca.select_into(views::department_of_ward_statement, {platform::to_text(wardcode)}, {&dept});
    list.setfilter(platform::dataview::Filter{"dept_code", dept});
    list.filter();
    QTemporaryDir scratch;
    const QString root = scratch.filePath(QStringLiteral("root"));
    const QByteArray documents[] = {pages_bench::one_page(), pages_bench::one_page(), pages_bench::thirty_pages()};
    for (long row = 1; row <= 3 && row <= list.rowcount(); ++row) {
        QString path = current_document(change_arguments(list, row));
        if (path.isEmpty()) {
            std::fprintf(stderr, "bench_pane_screen: bed row %ld has no document\n", row);
            return 1;
        }
        path.replace(QLatin1Char('\\'), QLatin1Char('/')).remove(1, 1);  // D:\A\b.doc -> D/A/b.doc
        write_file(root + QLatin1Char('/') + path, documents[row - 1]);
    }
    Text mr_path, templet_path, file_user, file_pwd, ip;
    sqlca.select_into(views::work_path_statement, {}, {&mr_path, &templet_path, &file_user, &file_pwd, &ip});
    sqlca.disconnect();
    QProcess server;
    if (!start_vantord(server, bin, root, platform::to_qstring(platform::trim(ip))))
        return 1;

    Xvfb x;
    Desktop screen(x.name());
    if (x.name().isEmpty() || !screen.open()) {
        std::fprintf(stderr, "bench_pane_screen: no X server with XDamage\n");
        return 1;
    }
    CopyWatch copies;
    Program programs[2];
    programs[0].road = "pane";
    programs[1].road = "word processor";
    std::set<XWindow> known;
    for (Program& p : programs) {
        const bool pane = &p == &programs[0];
        p.folder = scratch.filePath(pane ? QStringLiteral("pane") : QStringLiteral("word"));
        write_file(p.folder + QStringLiteral("/quorlin.ini"),
                   ("[DataBase]\r\ndbms=odbc\r\nservername=127.0.0.1\r\ndatabase=" + database + "\r\nuserid=" + user +
                    "\r\nlogid=" + user + "\r\ndbparm=ConnectString='" + dbparm +
                    "'\r\n\r\n[dept]\r\nwardcode=" + wardcode + "\r\n[reader]\r\npane=" + (pane ? "1" : "0") + "\r\n")
                       .toUtf8());
        const QString runtime = p.folder + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x.name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), p.folder + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), p.folder + QStringLiteral("/cache"));
        p.process.setProcessEnvironment(env);
        p.process.setWorkingDirectory(p.folder);
        p.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.process.start(bin + QStringLiteral("/quorlin"), {});
        const XWindow login = screen.wait_for_window(QStringLiteral("用户登录"), limit_ms);
        if (!login) {
            std::fprintf(stderr, "bench_pane_screen: no login dialog (%s)\n", p.road);
            return 1;
        }
        screen.watch(login);
        screen.settle();
        screen.type(QString::fromUtf8(password));
        screen.key(XK_Return);
        p.window = screen.wait_for_window(QStringLiteral("病历阅读"), limit_ms, known);
        if (!p.window) {
            std::fprintf(stderr, "bench_pane_screen: no main window (%s)\n", p.road);
            return 1;
        }
        known.insert(p.window);
        const QStringList runs =
            QDir(runtime + QStringLiteral("/quorlin")).entryList({QStringLiteral("run-*")}, QDir::Dirs);
        if (runs.size() != 1 || !copies.add(runtime + QStringLiteral("/quorlin/") + runs.first())) {
            std::fprintf(stderr, "bench_pane_screen: no run folder to watch (%s)\n", p.road);
            return 1;
        }
        screen.raise(p.window);
        screen.watch(p.window);
        screen.settle();
        const auto first = screen.highlight(highlight, patients_left, patients_right);
        if (!first) {
            std::fprintf(stderr, "bench_pane_screen: no highlighted patient row (%s)\n", p.road);
            return 1;
        }
        p.row_height = first->height();
        p.first_row_y = first->top() + p.row_height / 2;
        p.patient_x = first->left() + std::min(40, first->width() / 2);
    }

    std::set<XWindow> documents_shown;  // the word processor's windows of earlier reads
    const auto of_word_processor = [](const QString& title) { return title.contains(QStringLiteral("LibreOffice")); };
    // Bed `row`, then a double-click on its current document; the ms from the fetch's end and
    // from the click to the last damage of what shows it.
    const auto read = [&](Program& p, long row) -> std::optional<std::pair<double, double>> {
        screen.raise(p.window);
        if (&p == &programs[0])
            screen.watch(p.window);
        else
            screen.watch_screen(p.window);
        screen.move_to(p.patient_x, p.first_row_y + int(row - 1) * p.row_height);
        screen.last_damage_after(screen.click());
        const auto current = screen.highlight(highlight, records_left, records_right);
        if (!current) {
            std::fprintf(stderr, "bench_pane_screen: %s, bed %ld: no current document\n", p.road, row);
            return std::nullopt;
        }
        screen.move_to(current->left() + std::min(40, current->width() / 2), current->center().y());
        // Drawn: the pane shows a white page; the word processor has a new window showing one.
        const bool pane = &p == &programs[0];
        const auto page_in = [&](XWindow window, int left) {
            const auto page = screen.colour_box(window, 0xffffff, left, 4096);
            return page && page->height() > 200 && page->width() > 200;
        };
        const std::int64_t clicked = screen.click(2);
        const auto last = screen.last_damage_time(clicked, [&] {
            if (pane)
                return page_in(p.window, pane_left);
            const XWindow document = screen.find_window(of_word_processor, documents_shown);
            if (!document || !page_in(document, 0))
                return false;
            documents_shown.insert(document);
            return true;
        });
        const std::int64_t fetched = copies.last_after(clicked);
        if (!last || !*last || !fetched || fetched > *last) {
            std::fprintf(stderr, "bench_pane_screen: %s, bed %ld: %s\n", p.road, row,
                         !last      ? "not drawn within the limit"
                         : !fetched ? "no fetch seen"
                                    : "nothing drawn after the fetch");
            return std::nullopt;
        }
        return std::pair{double(*last - fetched) / 1e6, double(*last - clicked) / 1e6};
    };

    // Before timing: the word processor started by its first read, the helper's engine warm.
    for (Program& p : programs)
        read(p, 1);
    // The word processor's first start, with a fresh profile, takes long.
    for (int waited = 0; !screen.find_window(of_word_processor, {}) && waited < 180; ++waited)
        QThread::sleep(1);
    QThread::sleep(3);
    screen.settle();
    while (const XWindow shown = screen.find_window(of_word_processor, documents_shown))
        documents_shown.insert(shown);
    if (documents_shown.empty()) {
        std::fprintf(stderr, "bench_pane_screen: the word processor showed nothing\n");
        return 1;
    }
    std::map<std::pair<int, int>, Figures> figures;  // (road, document) -> figures
    int missed = 0;
    for (int r = 0; r < rounds; ++r)
        for (int k = 0; k < 4; ++k) {
            const int document = (r + k / 2) % 2;  // 0: one page (bed 2), 1: 30 pages (bed 3)
            const int road = (r + k) % 2;
            const auto ms = read(programs[road], 2 + document);
            if (!ms) {
                ++missed;
                continue;
            }
            figures[{road, document}].from_fetch.push_back(ms->first);
            figures[{road, document}].from_click.push_back(ms->second);
        }

    std::printf(
        "reading on Xvfb, %d rounds (medians, [middle half]); fetch end -> last damage, click -> last "
        "damage\n",
        rounds);
    for (int document = 0; document < 2; ++document) {
        double medians[2] = {0, 0};
        for (int road = 0; road < 2; ++road) {
            const Figures& f = figures[{road, document}];
            const auto [q1, q3] = quartiles(f.from_fetch);
            medians[road] = median(f.from_fetch);
            std::printf("  %-9s %-15s %7.1f ms [%6.1f %6.1f]   click %7.1f ms   (%zu reads)\n",
                        document == 0 ? "one page" : "30 pages", programs[road].road, medians[road], q1, q3,
                        median(f.from_click), f.from_fetch.size());
        }
        std::printf("  %-9s pane / word processor: %.2f x\n", document == 0 ? "one page" : "30 pages",
                    medians[1] > 0 ? medians[0] / medians[1] : 0.0);
    }
    if (missed)
        std::printf("  %d reads not timed (said why above)\n", missed);
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
