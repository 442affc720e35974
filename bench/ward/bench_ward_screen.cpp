// bench_ward_screen: a ward user's waits as the screen shows them. The built quorlin runs on a
// private X server (Xvfb), driven through XTest as a mouse and keyboard drive it; each wait goes
// from the click (or key) to the last damage (XDamage) of its window, a quiet spell after which
// nothing more is drawn. Beside each, its floor in the same round:
//   patient change (a click on another bed): its four statements prepared once in the ODBC floor
//     client on the same connection string;
//   reading (a double-click on the record list's current document): vantor-cli get of the same
//     document and the same stand-in word processor started from a shell;
//   the list (F5, as "病人列表"): the list's statement, the department's and a patient change's,
//     prepared once in the same client.
// Run through bench/ward/run, which makes the hospital and starts the databases.
//   bench_ward_screen PORT DATABASE USER SQLITE_FILE WARDCODE [ROUNDS]   (password in QUORLIN_BENCH_PASSWORD)
#include "change_floor.h"
#include "floors.h"
#include "x_desktop.h"

#include "globals/mr.h"
#include "platform/core/dataview/store.h"
#include "platform/core/gbk.h"
#include "platform/core/whole_number.h"
#include "recordpath/f_get_remote_file_name.h"
#include "views/catalogue.h"
#include "views/d_browse_mr.h"
#include "views/d_pat_inward_all.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <optional>

#include <X11/keysym.h>

using namespace ward_bench;
using platform::Text;
using platform::dataview::Store;

namespace {

struct Figures {
    std::vector<double> program, floor;
    void print(const char* what) const
    {
        const double p = median(program), f = median(floor);
        const auto [q1, q3] = quartiles(program);
        std::printf("  %-36s %8.2f ms [%7.2f %7.2f]   floor %8.2f ms   %5.2f x\n", what, p, q1, q3, f,
                    f > 0 ? p / f : 0.0);
    }
};

QString sql_text(const platform::Sql& q, platform::Dialect dialect)
{
    const std::string_view t = q.text_for(dialect);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: bench_ward_screen PORT DATABASE USER SQLITE_FILE WARDCODE [ROUNDS]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString port = QString::fromLocal8Bit(argv[1]), database = QString::fromLocal8Bit(argv[2]);
    const QString user = QString::fromLocal8Bit(argv[3]), sqlite_file = QString::fromLocal8Bit(argv[4]);
    const QString wardcode = QString::fromLocal8Bit(argv[5]);
    const int rounds = argc > 6 ? std::atoi(argv[6]) : 10;
    const QByteArray password = qgetenv("QUORLIN_BENCH_PASSWORD");
    const QString bin = QCoreApplication::applicationDirPath();
    // The row highlight of the program's lists (the style's highlight colour).
    const unsigned long highlight = qEnvironmentVariableIsSet("QUORLIN_BENCH_HIGHLIGHT")
                                        ? qgetenv("QUORLIN_BENCH_HIGHLIGHT").toULong(nullptr, 16)
                                        : 0x308cc6;

    QTemporaryDir scratch;
    const QString standin = scratch.filePath(QStringLiteral("bin/soffice"));
    write_file(standin, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(standin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString root = scratch.filePath(QStringLiteral("root"));
    QDir().mkpath(root);
    // vantord on the record server's address that the hospital's mr_work_path names, started once it is known.
    QProcess server;
    Xvfb x;
    Desktop screen(x.name());
    if (x.name().isEmpty() || !screen.open()) {
        std::fprintf(stderr, "bench_ward_screen: no X server with XDamage\n");
        return 1;
    }

    struct Backend {
        const char* name;
        platform::Dialect dialect;
        QString dbparm;
    };
    const Backend backends[] = {
        {"PostgreSQL through ODBC", platform::Dialect::postgresql,
         QStringLiteral("DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=") + port + QStringLiteral(";Database=") +
             database},
        {"SQLite through ODBC", platform::Dialect::sqlite,
         QStringLiteral("DRIVER=SQLite3;Database=") + sqlite_file + QStringLiteral(";NoCreat=1")},
    };
    for (const Backend& backend : backends) {
        // The rows the window will list, the documents it will read, on the bench's own connection.
        sqlca.DBMS = "odbc";
        sqlca.ServerName = "127.0.0.1";
        sqlca.Database = platform::to_text(database);
        sqlca.UserID = sqlca.LogID = platform::to_text(user);
        sqlca.LogPass = Text(password.toStdString());
        sqlca.DBParm = platform::to_text(QStringLiteral("ConnectString='") + backend.dbparm + QLatin1Char('\''));
        sqlca.connect();
        if (!sqlca.is_connected()) {
            std::fprintf(stderr, "bench_ward_screen: %s: %s\n", backend.name, sqlca.SQLErrText.bytes().c_str());
            return 1;
        }
        Store list(views::d_pat_inward_all());
        list.retrieve(sqlca);
        Text dept("");
        sqlca.select_into(views::department_of_ward_statement, {platform::to_text(wardcode)}, {&dept});
        list.setfilter(platform::dataview::Filter{"dept_code", dept});
        list.filter();
        if (list.rowcount() < 3) {
            std::fprintf(stderr, "bench_ward_screen: ward %s lists %ld beds\n", qPrintable(wardcode), list.rowcount());
            return 1;
        }
        std::vector<ChangeArguments> arguments;
        std::vector<QString> remote;
        for (long row = 1; row <= 3; ++row) {
            arguments.push_back(change_arguments(list, row));
            remote.push_back(current_document(arguments.back()));
            QString path = remote.back();
            if (path.isEmpty())
                continue;
            path.replace(QLatin1Char('\\'), QLatin1Char('/')).remove(1, 1);  // D:\A\b.doc -> D/A/b.doc
            write_file(root + QLatin1Char('/') + path, QByteArray(256 * 1024, 'd'));
        }
        const long listed = list.rowcount();
        Text mr_path, templet_path, file_user, file_pwd, ip;
        sqlca.select_into(views::work_path_statement, {}, {&mr_path, &templet_path, &file_user, &file_pwd, &ip});
        const QString server_address = platform::to_qstring(platform::trim(ip));
        sqlca.disconnect();
        if (server.state() == QProcess::NotRunning && !start_vantord(server, bin, root, server_address))
            return 1;

        // The floors: the change's statements and the list's, prepared once.
        PreparedChange floor;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORLIN_FLOOR_PWD"), QString::fromUtf8(password));
        const QString client_string =
            backend.dbparm +
            (backend.dialect == platform::Dialect::postgresql ? QStringLiteral(";UID=") + user : QString());
        if (!floor.start(bin + QStringLiteral("/bench_odbc_client"), {client_string}, env, backend.dialect) ||
            !floor.client.prepare(QStringLiteral("list"), QString(),
                                  sql_text(views::d_pat_inward_all().query, backend.dialect)) ||
            !floor.client.prepare(QStringLiteral("dept"), QStringLiteral("t"),
                                  sql_text(views::department_of_ward_statement, backend.dialect)))
            return 1;

        // The program as the user starts it, logged in through its dialog.
        const QString folder = scratch.filePath(QStringLiteral("run-") + QString::fromLatin1(backend.name).left(3));
        write_file(folder + QStringLiteral("/quorlin.ini"),
                   ("[DataBase]\r\ndbms=odbc\r\nservername=127.0.0.1\r\ndatabase=" + database + "\r\nuserid=" + user +
                    "\r\nlogid=" + user + "\r\ndbparm=ConnectString='" + backend.dbparm +
                    "'\r\n\r\n[dept]\r\nwardcode=" + wardcode + "\r\n[reader]\r\npane=0\r\n")
                       .toUtf8());
        QProcess quorlin;
        QProcessEnvironment qenv = QProcessEnvironment::systemEnvironment();
        qenv.insert(QStringLiteral("DISPLAY"), x.name());
        qenv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        qenv.insert(QStringLiteral("XDG_CACHE_HOME"), folder + QStringLiteral("/cache"));
        qenv.insert(QStringLiteral("PATH"), scratch.filePath(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"));
        quorlin.setProcessEnvironment(qenv);
        quorlin.setWorkingDirectory(folder);
        quorlin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        quorlin.start(bin + QStringLiteral("/quorlin"), {});
        const XWindow login = screen.wait_for_window(QStringLiteral("用户登录"), limit_ms);
        if (!login) {
            std::fprintf(stderr, "bench_ward_screen: no login dialog\n");
            return 1;
        }
        screen.watch(login);
        screen.settle();
        screen.type(QString::fromUtf8(password));
        screen.key(XK_Return);
        const XWindow main_window = screen.wait_for_window(QStringLiteral("病历阅读"), limit_ms);
        if (!main_window) {
            std::fprintf(stderr, "bench_ward_screen: no main window\n");
            return 1;
        }
        screen.watch(main_window);
        screen.settle();
        if (qEnvironmentVariableIsSet("QUORLIN_BENCH_SHOT"))
            screen.dump(qEnvironmentVariable("QUORLIN_BENCH_SHOT"));
        // Row 1 is current and highlighted in the patient list (the left half), the visit's last
        // document in the record list (the right half).
        const int half = screen.width() / 2;
        const auto first = screen.highlight(highlight, 0, half);
        if (!first) {
            std::fprintf(stderr, "bench_ward_screen: no highlighted patient row (colour %06lx)\n", highlight);
            return 1;
        }
        if (qEnvironmentVariableIsSet("QUORLIN_BENCH_SHOT"))
            std::fprintf(stderr, "bench_ward_screen: row 1 highlighted at %d,%d %dx%d\n", first->x(), first->y(),
                         first->width(), first->height());
        const int row_height = first->height();
        const int patient_x = first->left() + std::min(40, first->width() / 2);

        Figures change, read, refill;
        for (int r = 0; r < rounds; ++r) {
            for (int k = 0; k < 4; ++k) {
                const long row = 2 + (k % 2);
                screen.move_to(patient_x, first->top() + int(row - 1) * row_height + row_height / 2);
                if (const auto ms = screen.last_damage_after(screen.click()); ms && *ms > 0)
                    change.program.push_back(*ms);
                change.floor.push_back(floor.run(arguments[std::size_t(row - 1)]).value_or(0));
                const QString& document = remote[std::size_t(row - 1)];
                if (k < 2 || document.isEmpty())
                    continue;
                const auto current = screen.highlight(highlight, half, screen.width());
                if (!current)
                    continue;
                screen.move_to(current->left() + std::min(40, current->width() / 2), current->center().y());
                if (const auto ms = screen.last_damage_after(screen.click(2)); ms && *ms > 0)
                    read.program.push_back(*ms);
                const QString copy = scratch.filePath(QStringLiteral("floor_view"));
                read.floor.push_back(shell_ms(bin + QStringLiteral("/vantor-cli get ") + server_address +
                                              QLatin1Char(' ') + quoted(document) + QLatin1Char(' ') + copy +
                                              QStringLiteral(" >/dev/null && ") + standin +
                                              QStringLiteral(" --nologo --view ") + copy));
            }
            // F5 refills the list, as "病人列表" does; row 1 is current again afterwards.
            if (const auto ms = screen.last_damage_after(screen.key(XK_F5)); ms && *ms > 0)
                refill.program.push_back(*ms);
            double list_floor = floor.client.run(QStringLiteral("list"), {}).value_or(0);
            list_floor += floor.client.run(QStringLiteral("dept"), {wardcode}).value_or(0);
            list_floor += floor.run(arguments[0]).value_or(0);
            refill.floor.push_back(list_floor);
        }
        std::printf(
            "%s, ward %s: %ld beds listed, on Xvfb (click to the last damage; medians of %d rounds, "
            "[middle half])\n",
            backend.name, qPrintable(wardcode), listed, rounds);
        change.print("changing patient");
        read.print("reading a 256 KiB document");
        refill.print("the list again (F5)");
        quorlin.terminate();
        if (!quorlin.waitForFinished(10000))
            quorlin.kill();
        quorlin.waitForFinished(5000);
    }
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
