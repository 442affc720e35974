// bench_ward: what a ward user waits for, each wait beside its floor, in interleaved rounds:
//   1. login: from 确定 pressed with a valid password to the main window painted with the ward's
//      patient list, the first patient's details and record list; floor: one psql (sqlite3)
//      session that connects and runs the same statements;
//   2. changing patient: from the click on another bed to details and record list repainted;
//      floor: the same statements timed inside one session;
//   3. reading: from the double-click to the local file complete and the word processor (a
//      stand-in that exits at once) started; floor: vantor-cli get of the same document and the
//      same stand-in started from a shell.
// Then the resident memory of the program with every bed listed, beside an empty Qt window's,
// and type-to-find on every bed: the first key after the window opened, a key finding no bed,
// a key finding another.
// Run through bench/ward/run, which makes the hospital and starts the databases.
//   bench_ward PORT DATABASE USER PSQL SQLITE_FILE SQLITE3 WARDCODE [ROUNDS]
//   (password in QUORLIN_BENCH_PASSWORD; QUORLIN_BENCH_ODBC_EXTRA, e.g. ";UseServerSidePrepare=0", is
//   appended to the PostgreSQL connection string, to see what a driver setting changes)
#include "floors.h"

#include "app/mr.h"
#include "app/mr_application.h"
#include "app/mr_events.h"
#include "app/translations.h"
#include "browser/w_quorlin.h"
#include "platform/dataview/control.h"
#include "platform/dataview/grid_view.h"
#include "platform/fonts.h"
#include "platform/gbk.h"
#include "platform/word_processor.h"
#include "views/catalogue.h"
#include "views/d_browse_mr.h"
#include "views/d_dddw_user.h"
#include "views/d_pat_info.h"
#include "views/d_pat_inward_all.h"
#include "views/d_ward_vs_dept.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <memory>

using namespace ward_bench;
using platform::Text;
using platform::dataview::Control;

namespace {

const QString server_address = QStringLiteral("127.61.32.1");   // bench_ward's own loopback address

double ms_since(const QElapsedTimer& t, qint64 from_ns)
{
    return static_cast<double>(t.nsecsElapsed() - from_ns) / 1e6;
}

long resident_kib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

Control& control(w_quorlin& w, const char* name)
{
    return *w.findChild<Control*>(QString::fromLatin1(name));
}

void write_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

void write_ini(const QString& folder, const QString& dbparm, const QString& user, const QString& wardcode)
{
    write_file(folder + QStringLiteral("/quorlin.ini"),
               ("[DataBase]\r\ndbms=odbc\r\nservername=127.0.0.1\r\ndatabase=hospital\r\nuserid=" + user +
                "\r\nlogid=" + user + "\r\ndbparm=ConnectString='" + dbparm + "'\r\n\r\n[dept]\r\nwardcode=" + wardcode + "\r\n")
                   .toUtf8());
}

// One login as the user does it; `elapsed` from the press of 确定 to the painted main window.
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
    if (window)
        window->repaint();
    if (elapsed)
        *elapsed = ms_since(clock, pressed);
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

// The statements of one patient row change, as the window runs them.
QStringList change_statements(Control& list, long row, platform::Dialect dialect, bool first_fill_of_records)
{
    const QString p_id = literal(list.getitemstring(row, "p_id"));
    const QString v_id = list.getitemnumber(row, "v_id") ? QString::number(*list.getitemnumber(row, "v_id")) : QStringLiteral("NULL");
    const QString dept = literal(list.getitemstring(row, "dept_code"));
    const QString bed = QString::number(list.getitemnumber(row, "bed_no").value_or(0));
    QStringList s;
    s << with_literals(views::wards_of_department_statement, dialect, {dept});
    if (first_fill_of_records)
        s << sql_of(views::d_dddw_user(), dialect);
    s << sql_of(views::d_browse_mr(), dialect, {p_id, v_id});
    s << sql_of(views::d_pat_info(), dialect, {QStringLiteral("''"), bed});
    s << with_literals(views::record_location_statement, dialect, {p_id, v_id, QStringLiteral("1")});
    return s;
}

struct Figures {
    std::vector<double> program, floor;
    void print(const char* what, double target) const
    {
        const double p = median(program), f = median(floor);
        const auto [pq1, pq3] = quartiles(program);
        std::printf("  %-34s %8.2f ms [%7.2f %7.2f]   floor %8.2f ms   %5.2f x  (target <= %.1f)\n", what, p, pq1, pq3, f,
                    f > 0 ? p / f : 0.0, target);
    }
};

int rss_of_empty_window(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(646, 480);
    window.show();
    window.repaint();
    QApplication::processEvents();
    std::printf("%ld\n", resident_kib());
    return 0;
}

int rss_of_program(mr_application& app, const QByteArray& password)
{
    load_qt_translations(app);
    platform::install_font_substitutes();
    std::unique_ptr<w_quorlin> window = log_in(password, nullptr);
    if (!window)
        return 1;
    QApplication::processEvents();
    std::printf("%ld %ld\n", resident_kib(), control(*window, "dw_patinward").rowcount());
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
    server.start(bin + QStringLiteral("/vantord"), {QStringLiteral("--root"), root, QStringLiteral("--listen"), server_address});
    QByteArray server_log;
    while (!server_log.contains(" listening ") && server.waitForReadyRead(10000))
        server_log += server.readAllStandardOutput();
    if (!server_log.contains(" listening ")) {
        std::fprintf(stderr, "bench_ward: vantord did not start: %s\n", server_log.constData());
        return 1;
    }

    const std::vector<Backend> backends = {
        {QStringLiteral("PostgreSQL through ODBC"), platform::Dialect::postgresql, psql,
         {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), port,
          QStringLiteral("-U"), user, QStringLiteral("-d"), database},
         password},
        {QStringLiteral("SQLite through ODBC"), platform::Dialect::sqlite, sqlite3, {sqlite_file}, {}},
    };
    const QString dbparms[] = {
        QStringLiteral("DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=") + port + QStringLiteral(";Database=") + database + QString::fromLocal8Bit(qgetenv("QUORLIN_BENCH_ODBC_EXTRA")),
        QStringLiteral("DRIVER=SQLite3;Database=") + sqlite_file + QStringLiteral(";NoCreat=1"),
    };

    for (std::size_t b = 0; b < backends.size(); ++b) {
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
        login_statements += change_statements(list, beds, dialect, true);   // the last row, then row 1
        login_statements += change_statements(list, 1, dialect, false);

        // Every bed's document lies on the server, 256 KiB each.
        std::vector<QString> remote(4);
        const QByteArray document(256 * 1024, 'd');
        for (long row : {2L, 3L}) {
            list.setrow(row);
            remote[static_cast<std::size_t>(row)] = platform::to_qstring(gs_remote_file);
            QString path = remote[static_cast<std::size_t>(row)];
            if (path.isEmpty())
                continue;
            path.replace(QLatin1Char('\\'), QLatin1Char('/')).remove(1, 1);   // D:\A\b.doc -> D/A/b.doc
            write_file(root + QLatin1Char('/') + path, document);
        }
        window->close();
        window.reset();
        mr_close();

        Figures login, change, read;
        struct {
            std::vector<double> change_handler, repaint, ward, records, details, location, read_handler, fetch, word;
            std::vector<double> connect, patient_list, window;
        } parts;
        platform::dataview::Store record_store(views::d_browse_mr()), detail_store(views::d_pat_info());
        std::vector<QStringList> change_groups;
        const QString floor_file = scratch.filePath(QStringLiteral("floor_view"));
        for (int r = 0; r < rounds; ++r) {
            double ms = 0;
            window = log_in(password, &ms);
            login.program.push_back(ms);
            login.floor.push_back(session_ms(backend, login_statements));
            gu_filesystem.ip = platform::to_text(server_address);

            Control& patients = control(*window, "dw_patinward");
            Control& details = control(*window, "dw_patinfo");
            Control& records = control(*window, "dw_mr_list");
            auto* grid = patients.grid();
            for (int k = 0; k < 4; ++k) {
                const long row = 2 + (k % 2);
                const QPoint at = grid->visualRect(grid->model()->index(static_cast<int>(row - 1), 1)).center();
                QElapsedTimer t;
                t.start();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                details.repaint();
                records.repaint();
                change.program.push_back(ms_since(t, 0));
                change_groups.push_back(change_statements(patients, row, dialect, false));

                if (k >= 2 && !remote[static_cast<std::size_t>(row)].isEmpty()) {
                    auto* record_grid = records.grid();
                    const QPoint on = record_grid->visualRect(record_grid->model()->index(0, 1)).center();
                    QElapsedTimer tr;
                    tr.start();
                    QTest::mouseDClick(record_grid->viewport(), Qt::LeftButton, {}, on);
                    read.program.push_back(ms_since(tr, 0));
                    if (window->findChild<QLabel*>(QStringLiteral("st_result"))->text() != QStringLiteral("0   成功"))
                        std::fprintf(stderr, "bench_ward: a read failed: %s\n",
                                     qPrintable(window->findChild<QLabel*>(QStringLiteral("st_result"))->text()));
                    read.floor.push_back(shell_ms(bin + QStringLiteral("/vantor-cli get ") + server_address + QLatin1Char(' ') +
                                                  quoted(remote[static_cast<std::size_t>(row)]) + QLatin1Char(' ') + floor_file +
                                                  QStringLiteral(" >/dev/null && ") + standin + QStringLiteral(" --nologo --view ") +
                                                  floor_file));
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
            details.repaint();
            records.repaint();
            parts.repaint.push_back(ms_since(part, 0));
            const Text p_id = patients.getitemstring(row, "p_id");
            const long long v_id = static_cast<long long>(patients.getitemnumber(row, "v_id").value_or(0));
            Text ward;
            part.restart();
            sqlca.select_into(views::wards_of_department_statement, {patients.getitemstring(row, "dept_code")}, {&ward});
            parts.ward.push_back(ms_since(part, 0));
            part.restart();
            record_store.retrieve(sqlca, {p_id, v_id});
            parts.records.push_back(ms_since(part, 0));
            part.restart();
            detail_store.retrieve(sqlca, {Text(""), static_cast<long long>(patients.getitemnumber(row, "bed_no").value_or(0))});
            parts.details.push_back(ms_since(part, 0));
            part.restart();
            Text found;
            sqlca.select_into(views::record_location_statement, {p_id, v_id, 1LL}, {&found});
            parts.location.push_back(ms_since(part, 0));
            if (!remote[static_cast<std::size_t>(row)].isEmpty()) {
                part.restart();
                window->cb_read_clicked();
                parts.read_handler.push_back(ms_since(part, 0));
                part.restart();
                get_file(gu_filesystem.ip, platform::to_text(remote[static_cast<std::size_t>(row)]),
                         platform::Text(floor_file.toStdString()), 1);
                parts.fetch.push_back(ms_since(part, 0));
                part.restart();
                platform::WordProcessor word;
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
                opened.repaint();
                parts.window.push_back(ms_since(part, 0));
            }
            mr_close();
        }
        change.floor = statement_group_ms(backend, change_groups);

        std::printf("%s, ward %s: %ld beds listed (medians of %d rounds, [middle half])\n", qPrintable(backend.name),
                    qPrintable(wardcode), beds, rounds);
        login.print("1. login to a usable window", 1.5);
        change.print("2. changing patient", 1.5);
        read.print("3. reading a 256 KiB document", 1.1);
        std::printf("    a login: connecting %.2f ms, the patient list's retrieve alone %.2f ms, the window made, opened and"
                    " painted %.2f ms\n",
                    median(parts.connect), median(parts.patient_list), median(parts.window));
        std::printf("    a patient change: its handler %.2f ms (ward %.2f, record list %.2f, details %.2f, document name %.2f"
                    " through the platform), repainting details and record list %.2f ms\n",
                    median(parts.change_handler), median(parts.ward), median(parts.records), median(parts.details),
                    median(parts.location), median(parts.repaint));
        std::printf("    a read: its handler %.2f ms (get_file alone %.2f, starting the word processor alone %.2f)\n",
                    median(parts.read_handler), median(parts.fetch), median(parts.word));
    }

    // Resident memory: every bed listed (ward code 0000) on PostgreSQL, beside an empty window.
    const QString all = scratch.filePath(QStringLiteral("all-wards"));
    write_ini(all, dbparms[0], user, QStringLiteral("0000"));
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--rss-program"), all});
    probe.waitForFinished(-1);
    const QStringList program_rss = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char(' '));
    probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--rss-empty")});
    probe.waitForFinished(-1);
    const long empty_rss = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toLong();
    if (program_rss.size() == 2)
        std::printf("resident memory: quorlin with %ld beds listed %ld KiB; an empty Qt Widgets window %ld KiB\n",
                    program_rss[1].trimmed().toLong(), program_rss[0].toLong(), empty_rss);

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
            return ms_since(t, 0);
        };
        first_key.push_back(key_ms('v'));   // no syllable begins with v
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
    std::printf("  first key after the window opened %8.2f ms   key finding no bed %8.2f ms   "
                "key finding another bed %8.2f ms (its row change included)\n",
                median(first_key), median(no_bed), median(other_bed));
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
