// bench_ward: what a ward user waits for, each wait beside its floor, in interleaved rounds:
// Each wait runs the event loop, the windows exposed as on a desktop, and ends at the last paint it
// causes.
//   1. login: from 确定 pressed with a valid password to the main window painted with the ward's
//      patient list, the first patient's details and record list; floor: one psql (sqlite3)
//      session that connects and runs the same statements;
//   2. changing patient: from the click on another bed to its last repaint;
//      floor: its four statements prepared once in a minimal ODBC client on the same connection
//      string (bench_odbc_client) and executed with each change's arguments in the same round;
//      beside it libpq prepared (reference) and the statements with literals in psql/sqlite3;
//      and the round trips to the server per change (strace);
//   3. reading: from the double-click to the local file complete and the word processor (a
//      stand-in that exits at once) started; floor: vantor-cli get of the same document and the
//      same stand-in started from a shell.
// Then the resident memory of the program with every bed listed, beside an empty Qt window's,
// and type-to-find on every bed: the first key after the window opened, a key finding no bed,
// a key finding another.
// Run through bench/ward/run, which makes the hospital and starts the databases.
//   bench_ward PORT DATABASE USER PSQL SQLITE_FILE SQLITE3 WARDCODE [ROUNDS]
//   (ROUNDS 0: the resident memory alone)
//   (password in QUORLIN_BENCH_PASSWORD; QUORLIN_BENCH_ODBC_EXTRA, e.g. ";UseServerSidePrepare=0", is
//   appended to the PostgreSQL connection string, to see what a driver setting changes)
#include "floor_process.h"
#include "change_floor.h"
#include "floors.h"
#include "resident_memory.h"

#include "app/mr_application.h"
#include "app/mr_events.h"
#include "app/translations.h"
#include "browser/w_quorlin.h"
#include "globals/mr.h"
#include "platform/core/gbk.h"
#include "platform/core/whole_number.h"
#include "platform/widgets/dataview/control.h"
#include "platform/widgets/dataview/grid_view.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/word_processor.h"
#include "views/catalogue.h"
#include "views/d_browse_mr.h"
#include "views/d_dddw_user.h"
#include "views/d_pat_info.h"
#include "views/d_pat_inward_all.h"
#include "views/d_ward_vs_dept.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <fstream>
#include <memory>
#include <optional>

using namespace ward_bench;
using platform::Text;
using platform::dataview::Control;

namespace {

const QString server_address = QStringLiteral("127.61.32.1");  // bench_ward's own loopback address

double ms_since(const QElapsedTimer& t, qint64 from_ns)
{
    return static_cast<double>(t.nsecsElapsed() - from_ns) / 1e6;
}

// Every paint of the program's windows, as the event loop delivers them.
class PaintWatch : public QObject {
public:
    PaintWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// A wait as the user sees it ends with the last paint it causes: runs the event loop (the windows
// exposed, as on a desktop) until a pass paints nothing, and gives the moment the last painting
// pass ended, in ms on `clock` from `from_ns`.
double until_painted(const QElapsedTimer& clock, qint64 from_ns)
{
    PaintWatch watch;
    double last = ms_since(clock, from_ns);
    for (int quiet = 0; quiet < 2;) {
        watch.painted = false;
        QCoreApplication::processEvents();
        if (watch.painted) {
            last = ms_since(clock, from_ns);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return last;
}

Control& control(w_quorlin& w, const char* name)
{
    return *w.findChild<Control*>(QString::fromLatin1(name));
}

// A read runs off the window's thread: its wait ends when the window has handled its outcome.
void wait_for_read(const w_quorlin& window)
{
    while (window.reading())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

void write_ini(const QString& folder, const QString& dbparm, const QString& user, const QString& wardcode)
{
    write_file(folder + QStringLiteral("/quorlin.ini"),
               ("[DataBase]\r\ndbms=odbc\r\nservername=127.0.0.1\r\ndatabase=hospital\r\nuserid=" + user +
                "\r\nlogid=" + user + "\r\ndbparm=ConnectString='" + dbparm +
                "'\r\n\r\n[dept]\r\nwardcode=" + wardcode + "\r\n[reader]\r\npane=0\r\n")
                   .toUtf8());
}

// One login as the user does it; `elapsed` from the press of 确定 to the main window's last paint.
std::unique_ptr<w_quorlin> log_in(const QByteArray& password, double* elapsed)
{
    QElapsedTimer clock;
    clock.start();
    qint64 pressed = -1;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != QLatin1String("w_login"))
            return;
        poll.stop();
        w->findChild<QLineEdit*>(QStringLiteral("sle_password"))->setText(QString::fromUtf8(password));
        pressed = clock.nsecsElapsed();
        w->findChild<QPushButton*>(QStringLiteral("cb_ok"))->click();
    });
    poll.start();
    std::unique_ptr<w_quorlin> window = mr_open();
    const double painted = window ? until_painted(clock, pressed) : 0;
    if (elapsed)
        *elapsed = painted;
    return window;
}

QString literal(const Text& text)
{
    return text.is_null() ? QStringLiteral("NULL") : quoted(platform::to_qstring(text));
}

QString sql_of(const platform::dataview::Definition& view, platform::Dialect dialect, const QStringList& literals = {})
{
    return with_literals(view.query, dialect, literals);
}

QString number_literal(const std::optional<double>& n)
{
    const auto whole = platform::whole_number<long long>(n);
    return whole ? QString::number(*whole) : QStringLiteral("NULL");
}

// The statements of one patient row change, as the window runs them.
QStringList change_statements(const ChangeArguments& a, platform::Dialect dialect, bool first_fill_of_records)
{
    const QString p_id = literal(a.p_id), v_id = number_literal(a.v_id);
    QStringList s;
    s << with_literals(views::wards_of_department_statement, dialect, {literal(a.dept)});
    if (first_fill_of_records)
        s << sql_of(views::d_dddw_user(), dialect);
    s << sql_of(views::d_browse_mr(), dialect, {p_id, v_id});
    s << sql_of(views::d_pat_info(), dialect, {literal(a.ward), QString::number(a.bed)});
    s << with_literals(views::record_location_statement, dialect, {p_id, v_id, QStringLiteral("1")});
    return s;
}

struct Figures {
    std::vector<double> program, floor;
    void print(const char* what, double target) const
    {
        const double p = median(program), f = median(floor);
        const auto [pq1, pq3] = quartiles(program);
        std::printf("  %-34s %8.2f ms [%7.2f %7.2f]   floor %8.2f ms   %5.2f x  (target <= %.1f)\n", what, p, pq1, pq3,
                    f, f > 0 ? p / f : 0.0, target);
    }
};

// A click on the row's bed, to the last paint it causes (ms). Never inlined, so that a profiler
// can count a change alone (valgrind --tool=callgrind --toggle-collect='*change_patient*').
[[gnu::noinline]] double change_patient(w_quorlin& window, long row)
{
    auto* grid = control(window, "dw_patinward").grid();
    const QPoint at = grid->visualRect(grid->model()->index(static_cast<int>(row - 1), 1)).center();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    return until_painted(clock, 0);
}

// Marks in a system call trace where each patient change begins and ends (a write that fails).
void trace_mark(const char* mark)
{
    [[maybe_unused]] const auto ignored = ::write(-1, mark, std::strlen(mark));
}

constexpr const char* change_begins = "quorlin-change-begins";
constexpr const char* change_ends = "quorlin-change-ends";

// Run under strace by the main process: a login, then `changes` patient changes, each marked.
int traced_changes(mr_application& app, const QByteArray& password, int changes)
{
    load_qt_translations(app);
    platform::install_font_substitutes();
    std::unique_ptr<w_quorlin> window = log_in(password, nullptr);
    if (!window)
        return 1;
    for (int k = 0; k < changes; ++k) {
        trace_mark(change_begins);
        change_patient(*window, 2 + (k % 2));
        trace_mark(change_ends);
    }
    window->close();
    mr_close();
    return 0;
}

// Round trips to the server per patient change, from a trace of the traced_changes run: each
// burst of sends followed by a receive is one. Also the sends and receives themselves.
struct Trips {
    double round_trips = 0, sends = 0, receives = 0;
    int changes = 0;
};

Trips round_trips_per_change(const QString& folder, int changes)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        return {};
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("trace"));
    QProcess p;
    p.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"),
                     QStringLiteral("trace=sendto,recvfrom,write"), QStringLiteral("-o"), trace,
                     QCoreApplication::applicationFilePath(), QStringLiteral("--traced-changes"), folder,
                     QString::number(changes)});
    p.waitForFinished(-1);
    QFile f(trace);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::vector<Trips> each;
    bool inside = false, sending = false;
    Trips now;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        if (line.contains(change_begins)) {
            inside = true;
            sending = false;
            now = {};
        } else if (line.contains(change_ends)) {
            inside = false;
            each.push_back(now);
        } else if (inside && line.contains(" sendto(")) {
            now.sends += 1;
            if (!sending)
                now.round_trips += 1;
            sending = true;
        } else if (inside && line.contains(" recvfrom(") && !line.contains("EAGAIN")) {
            now.receives += 1;
            sending = false;
        }
    }
    // The first two changes of a window fill the record list's drop-down as well; left out.
    Trips mean;
    for (std::size_t i = 2; i < each.size(); ++i) {
        mean.round_trips += each[i].round_trips;
        mean.sends += each[i].sends;
        mean.receives += each[i].receives;
        ++mean.changes;
    }
    if (mean.changes > 0) {
        mean.round_trips /= mean.changes;
        mean.sends /= mean.changes;
        mean.receives /= mean.changes;
    }
    return mean;
}

int rss_of_empty_window(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(646, 480);
    window.show();
    QElapsedTimer clock;
    clock.start();
    until_painted(clock, 0);
    std::printf("%ld\n%s\n", resident_kib(), resident_breakdown().c_str());
    return 0;
}

int rss_of_program(mr_application& app, const QByteArray& password)
{
    load_qt_translations(app);
    platform::install_font_substitutes();
    std::unique_ptr<w_quorlin> window = log_in(password, nullptr);
    if (!window)
        return 1;
    std::printf("%ld %ld\n%s\n", resident_kib(), control(*window, "dw_patinward").rowcount(),
                resident_breakdown().c_str());
    window->close();
    mr_close();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray password = qgetenv("QUORLIN_BENCH_PASSWORD");
    if (argc == 2 && QByteArray(argv[1]) == "--rss-empty")
        return rss_of_empty_window(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--rss-program") {
        QDir::setCurrent(QString::fromLocal8Bit(argv[2]));
        mr_application app(argc, argv);
        return rss_of_program(app, password);
    }
    if (argc == 4 && QByteArray(argv[1]) == "--traced-changes") {
        QDir::setCurrent(QString::fromLocal8Bit(argv[2]));
        mr_application app(argc, argv);
        return traced_changes(app, password, std::atoi(argv[3]));
    }
    if (argc < 8) {
        std::fprintf(stderr, "usage: bench_ward PORT DATABASE USER PSQL SQLITE_FILE SQLITE3 WARDCODE [ROUNDS]\n");
        return 2;
    }
    const QString port = QString::fromLocal8Bit(argv[1]), database = QString::fromLocal8Bit(argv[2]);
    const QString user = QString::fromLocal8Bit(argv[3]), psql = QString::fromLocal8Bit(argv[4]);
    const QString sqlite_file = QString::fromLocal8Bit(argv[5]), sqlite3 = QString::fromLocal8Bit(argv[6]);
    const QString wardcode = QString::fromLocal8Bit(argv[7]);
    const int rounds = argc > 8 ? std::atoi(argv[8]) : 15;

    mr_application app(argc, argv);
    load_qt_translations(app);
    platform::install_font_substitutes();

    QTemporaryDir scratch;
    qputenv("XDG_CACHE_HOME", scratch.filePath(QStringLiteral("cache")).toUtf8());
    const QString standin = scratch.filePath(QStringLiteral("bin/soffice"));
    write_file(standin, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(standin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", scratch.filePath(QStringLiteral("bin")).toUtf8() + ":/usr/bin:/bin");
    const QString root = scratch.filePath(QStringLiteral("root"));
    QDir().mkpath(root);

    const QString bin = QCoreApplication::applicationDirPath();
    QProcess server;
    if (!start_vantord(server, bin, root, server_address))
        return 1;

    const std::vector<Backend> backends = {
        {QStringLiteral("PostgreSQL through ODBC"),
         platform::Dialect::postgresql,
         psql,
         {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
          QStringLiteral("-p"), port, QStringLiteral("-U"), user, QStringLiteral("-d"), database},
         password},
        {QStringLiteral("SQLite through ODBC"), platform::Dialect::sqlite, sqlite3, {sqlite_file}, {}},
    };
    const QString dbparms[] = {
        QStringLiteral("DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=") + port + QStringLiteral(";Database=") +
            database + QString::fromLocal8Bit(qgetenv("QUORLIN_BENCH_ODBC_EXTRA")),
        QStringLiteral("DRIVER=SQLite3;Database=") + sqlite_file + QStringLiteral(";NoCreat=1"),
    };

    for (std::size_t b = 0; b < backends.size() && rounds > 0; ++b) {
        const Backend& backend = backends[b];
        const QString folder = scratch.filePath(QStringLiteral("ward-") + QString::number(b));
        write_ini(folder, dbparms[b], user, wardcode);
        QDir::setCurrent(folder);

        // A first login teaches the rows and puts the documents read on the server.
        std::unique_ptr<w_quorlin> window = log_in(password, nullptr);
        if (!window) {
            std::fprintf(stderr, "bench_ward: %s: the login failed\n", qPrintable(backend.name));
            return 1;
        }
        Control& list = control(*window, "dw_patinward");
        const long beds = list.rowcount();
        if (beds < 3) {
            std::fprintf(stderr, "bench_ward: ward %s lists %ld beds\n", qPrintable(wardcode), beds);
            return 1;
        }
        const platform::Dialect dialect = backend.dialect;
        QStringList login_statements = {
            with_literals(views::user_statement, dialect, {quoted(user.toUpper())}),
            with_literals(views::work_path_statement, dialect, {}),
            with_literals(views::hospital_name_statement, dialect, {}),
            sql_of(views::d_ward_vs_dept(), dialect),
            sql_of(views::d_pat_inward_all(), dialect),
            with_literals(views::department_of_ward_statement, dialect, {quoted(wardcode)}),
        };
        login_statements +=
            change_statements(change_arguments(list.store(), beds), dialect, true);  // the last row, then row 1
        login_statements += change_statements(change_arguments(list.store(), 1), dialect, false);

        // Every bed's document lies on the server, 256 KiB each.
        std::vector<QString> remote(4);
        const QByteArray document(256 * 1024, 'd');
        for (long row : {2L, 3L}) {
            list.setrow(row);
            remote[static_cast<std::size_t>(row)] = platform::to_qstring(gs_remote_file);
            QString path = remote[static_cast<std::size_t>(row)];
            if (path.isEmpty())
                continue;
            path.replace(QLatin1Char('\\'), QLatin1Char('/')).remove(1, 1);  // D:\A\b.doc -> D/A/b.doc
            write_file(root + QLatin1Char('/') + path, document);
        }
        window->close();
        window.reset();
        mr_close();

        // The change's floors: its four statements prepared once in a client of their own and
        // executed again with each change's arguments (ODBC on the same connection string; libpq
        // for reference).
        PreparedChange odbc_floor, libpq_floor;
        QProcessEnvironment client_env = QProcessEnvironment::systemEnvironment();
        if (dialect == platform::Dialect::postgresql) {
            client_env.insert(QStringLiteral("QUORLIN_FLOOR_PWD"), QString::fromUtf8(password));
            client_env.insert(QStringLiteral("PGPASSWORD"), QString::fromUtf8(password));
        }
        const QString client_string =
            dbparms[b] + (dialect == platform::Dialect::postgresql ? QStringLiteral(";UID=") + user : QString());
        if (!odbc_floor.start(bin + QStringLiteral("/bench_odbc_client"), {client_string}, client_env, dialect))
            return 1;
        if (dialect == platform::Dialect::postgresql && QFileInfo::exists(bin + QStringLiteral("/bench_libpq_client")))
            libpq_floor.start(bin + QStringLiteral("/bench_libpq_client"),
                              {QStringLiteral("host=127.0.0.1 port=") + port + QStringLiteral(" dbname=") + database +
                               QStringLiteral(" user=") + user},
                              client_env, dialect);
        std::vector<double> change_odbc, change_libpq;

        Figures login, change, read;
        struct {
            std::vector<double> change_handler, repaint, ward, records, details, location, read_handler, fetch, word;
            std::vector<double> connect, patient_list, window;
        } parts;
        platform::dataview::Store record_store(views::d_browse_mr()), detail_store(views::d_pat_info());
        std::vector<QStringList> change_groups;
        const QString floor_file = scratch.filePath(QStringLiteral("floor_view"));
        platform::WordProcessorInstance floor_word_processor(scratch.filePath(QStringLiteral("office")));
        for (int r = 0; r < rounds; ++r) {
            double ms = 0;
            window = log_in(password, &ms);
            login.program.push_back(ms);
            login.floor.push_back(session_ms(backend, login_statements));
            gu_filesystem.ip = platform::to_text(server_address);

            Control& patients = control(*window, "dw_patinward");
            Control& details = control(*window, "dw_patinfo");
            Control& records = control(*window, "dw_mr_list");
            for (int k = 0; k < 4; ++k) {
                const long row = 2 + (k % 2);
                change.program.push_back(change_patient(*window, row));
                const ChangeArguments arguments = change_arguments(patients.store(), row);
                change_groups.push_back(change_statements(arguments, dialect, false));
                change_odbc.push_back(odbc_floor.run(arguments).value_or(0));
                if (libpq_floor.ready)
                    change_libpq.push_back(libpq_floor.run(arguments).value_or(0));

                if (k >= 2 && !remote[static_cast<std::size_t>(row)].isEmpty()) {
                    auto* record_grid = records.grid();
                    const QPoint on = record_grid->visualRect(record_grid->model()->index(0, 1)).center();
                    QElapsedTimer tr;
                    tr.start();
                    QTest::mouseDClick(record_grid->viewport(), Qt::LeftButton, {}, on);
                    wait_for_read(*window);
                    read.program.push_back(until_painted(tr, 0));
                    if (window->findChild<QLabel*>(QStringLiteral("st_result"))->text() != QStringLiteral("0   成功"))
                        std::fprintf(stderr, "bench_ward: a read failed: %s\n",
                                     qPrintable(window->findChild<QLabel*>(QStringLiteral("st_result"))->text()));
                    read.floor.push_back(shell_ms(bin + QStringLiteral("/vantor-cli get ") + server_address +
                                                  QLatin1Char(' ') + quoted(remote[static_cast<std::size_t>(row)]) +
                                                  QLatin1Char(' ') + floor_file + QStringLiteral(" >/dev/null && ") +
                                                  standin + QStringLiteral(" --nologo --view ") + floor_file));
                }
            }

            // Where the waits go: the handlers run directly, the repaint alone, and each
            // statement, the fetch and the start of the word processor on their own.
            const long row = 2 + (r % 2);
            QElapsedTimer part;
            part.start();
            window->dw_patinward_rowfocuschanged(row);
            parts.change_handler.push_back(ms_since(part, 0));
            part.restart();
            details.update();
            records.update();
            parts.repaint.push_back(until_painted(part, 0));
            const Text p_id = patients.getitemstring(row, "p_id");
            const long long v_id = platform::whole_number<long long>(patients.getitemnumber(row, "v_id")).value_or(0);
            Text ward;
            part.restart();
            sqlca.select_into(views::wards_of_department_statement, {patients.getitemstring(row, "dept_code")},
                              {&ward});
            parts.ward.push_back(ms_since(part, 0));
            part.restart();
            record_store.retrieve(sqlca, {p_id, v_id});
            parts.records.push_back(ms_since(part, 0));
            part.restart();
            const ChangeArguments arguments = change_arguments(patients.store(), row);
            part.restart();
            detail_store.retrieve(sqlca, {arguments.ward, arguments.bed});
            parts.details.push_back(ms_since(part, 0));
            part.restart();
            Text found;
            sqlca.select_into(views::record_location_statement, {p_id, v_id, 1LL}, {&found});
            parts.location.push_back(ms_since(part, 0));
            if (!remote[static_cast<std::size_t>(row)].isEmpty()) {
                part.restart();
                window->cb_read_clicked();
                wait_for_read(*window);
                parts.read_handler.push_back(ms_since(part, 0));
                part.restart();
                get_file(gu_filesystem.ip, platform::to_text(remote[static_cast<std::size_t>(row)]),
                         platform::Text(floor_file.toStdString()), 1);
                parts.fetch.push_back(ms_since(part, 0));
                part.restart();
                platform::WordProcessor word(floor_word_processor);
                if (word.connect() >= 0)
                    word.open(platform::Text(floor_file.toStdString()), false);
                parts.word.push_back(ms_since(part, 0));
            }
            window->close();
            window.reset();
            mr_close();

            // A login's parts: connecting, the patient list's retrieve alone, and the window made,
            // opened (its fills included) and painted on the connection.
            part.restart();
            sqlca.connect();
            parts.connect.push_back(ms_since(part, 0));
            part.restart();
            platform::dataview::Store everyone(views::d_pat_inward_all());
            everyone.retrieve(sqlca);
            parts.patient_list.push_back(ms_since(part, 0));
            part.restart();
            {
                w_quorlin opened;
                opened.open_event();
                opened.show();
                parts.window.push_back(until_painted(part, 0));
            }
            mr_close();
        }
        const std::vector<double> change_literals = statement_group_ms(backend, change_groups);
        change.floor = change_odbc;

        std::printf("%s, ward %s: %ld beds listed (medians of %d rounds, [middle half])\n", qPrintable(backend.name),
                    qPrintable(wardcode), beds, rounds);
        login.print("1. login to a usable window", 1.5);
        change.print("2. changing patient (ODBC prepared)", 1.3);
        if (!change_libpq.empty())
            std::printf("  %-34s %8.2f ms   libpq, the four statements prepared once: %.2f ms (%.2f x)\n", "",
                        median(change.program), median(change_libpq),
                        median(change.program) / std::max(1e-9, median(change_libpq)));
        std::printf("  %-34s %8.2f ms   %s with literals, each statement parsed and planned: %.2f ms (%.2f x)\n", "",
                    median(change.program), qPrintable(backend.client.section(QLatin1Char('/'), -1)),
                    median(change_literals), median(change.program) / std::max(1e-9, median(change_literals)));
        read.print("3. reading a 256 KiB document", 1.1);
        std::printf(
            "    a login: connecting %.2f ms, the patient list's retrieve alone %.2f ms, the window made, opened and"
            " painted %.2f ms\n",
            median(parts.connect), median(parts.patient_list), median(parts.window));
        std::printf(
            "    a patient change: its handler %.2f ms (ward %.2f, record list %.2f, details %.2f, document name %.2f"
            " through the platform), repainting details and record list %.2f ms\n",
            median(parts.change_handler), median(parts.ward), median(parts.records), median(parts.details),
            median(parts.location), median(parts.repaint));
        if (dialect == platform::Dialect::postgresql) {
            const Trips trips = round_trips_per_change(folder, 12);
            if (trips.changes > 0)
                std::printf(
                    "    round trips to the server per patient change (strace, mean of %d changes): %.1f (%.1f sends, %.1f"
                    " receives)\n",
                    trips.changes, trips.round_trips, trips.sends, trips.receives);
            else
                std::printf("    round trips per patient change: not measured (strace not found)\n");
        }
        std::printf("    a read: its handler %.2f ms (get_file alone %.2f, starting the word processor alone %.2f)\n",
                    median(parts.read_handler), median(parts.fetch), median(parts.word));
    }

    // Resident memory: every bed listed (ward code 0000) on each database, beside an empty window;
    // each with what holds it (KiB).
    QProcess probe;
    const auto probed = [&probe](const QStringList& arguments) {
        probe.start(QCoreApplication::applicationFilePath(), arguments);
        probe.waitForFinished(-1);
        return QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
    };
    for (std::size_t b = 0; b < backends.size(); ++b) {
        const QString listed_all = scratch.filePath(QStringLiteral("all-wards-") + QString::number(b));
        write_ini(listed_all, dbparms[b], user, QStringLiteral("0000"));
        const QStringList lines = probed({QStringLiteral("--rss-program"), listed_all});
        const QStringList figures = lines.value(0).split(QLatin1Char(' '));
        if (figures.size() == 2)
            std::printf("resident memory, %s: quorlin with %ld beds listed %ld KiB\n    %s\n",
                        qPrintable(backends[b].name), figures[1].trimmed().toLong(), figures[0].toLong(),
                        qPrintable(lines.value(1)));
    }
    const QStringList empty = probed({QStringLiteral("--rss-empty")});
    std::printf("resident memory: an empty Qt Widgets window %ld KiB\n    %s\n", empty.value(0).trimmed().toLong(),
                qPrintable(empty.value(1)));
    if (rounds == 0) {
        server.terminate();
        server.waitForFinished(5000);
        return 0;
    }
    const QString all = scratch.filePath(QStringLiteral("all-wards-0"));

    // Type-to-find on every bed listed, PostgreSQL: the first key right after the window opened
    // (it waits for the index of the fill), a key that finds no bed (every row scanned), and one
    // that finds another bed (its row change included).
    std::vector<double> first_key, no_bed, other_bed;
    long listed = 0;
    QDir::setCurrent(all);
    for (int r = 0; r < rounds; ++r) {
        std::unique_ptr<w_quorlin> window = log_in(password, nullptr);
        if (!window)
            break;
        Control& patients = control(*window, "dw_patinward");
        listed = patients.rowcount();
        QWidget* grid = patients.grid();
        auto key_ms = [grid](char key) {
            QElapsedTimer t;
            t.start();
            QTest::keyClick(grid, key);
            return until_painted(t, 0);
        };
        first_key.push_back(key_ms('v'));  // no syllable begins with v
        QTest::keyClick(grid, Qt::Key_Escape);
        no_bed.push_back(key_ms('v'));
        QTest::keyClick(grid, Qt::Key_Escape);
        other_bed.push_back(key_ms('w'));
        QTest::keyClick(grid, Qt::Key_Escape);
        window->close();
        window.reset();
        mr_close();
    }
    std::printf("type-to-find, %ld beds listed (medians of %d rounds):\n", listed, rounds);
    std::printf(
        "  first key after the window opened %8.2f ms   key finding no bed %8.2f ms   "
        "key finding another bed %8.2f ms (its row change included)\n",
        median(first_key), median(no_bed), median(other_bed));
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
