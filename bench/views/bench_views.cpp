// bench_views: the patient list d_pat_inward_all of a large hospital, measured in interleaved
// rounds beside its floors, each on a connection of its own that stays open for the run:
//   - the database's own shell (psql \timing; sqlite3 .timer), the same query;
//   - the best client on the program's stack: bench_odbc_client, the same connection string
//     and query, every value of every row read as text through a row-array cursor;
//   - libpq (PostgreSQL, for reference), every value looked at.
// The order of the measurements turns from round to round. Run through bench/views/run.
//   bench_views PORT DATABASE USER PSQL [SQLITE_FILE SQLITE3]   (password in QUORLIN_BENCH_PASSWORD;
//   QUORLIN_BENCH_ROUNDS, default 21)
#include "floor_process.h"

#include "views/d_pat_inward_all.h"

#include "platform/core/dataview/store.h"
#include "platform/core/units.h"
#include "platform/widgets/dataview/control.h"
#include "platform/widgets/dataview/grid_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::Text;
using platform::Transaction;
using platform::dataview::Control;
using platform::dataview::Filter;
using platform::dataview::Store;

// Timings of one measurement in milliseconds, in round order. The statistics give 0 when nothing
// was recorded.
struct Series {
    std::vector<double> ms;
    double median() const
    {
        // Sorts a copy, because ratio pairs two series by index and needs the round order kept.
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        // For an odd count this is the true middle, index 10 of 21; for an even count it is the
        // upper of the two middle values, index 2 of 4.
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double low() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
    double high() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Median of the per-round ratios a / b (both measured in the same round).
double ratio(const Series& a, const Series& b)
{
    // Dividing within a round first cancels load that slowed both sides of that round. Rounds
    // where b is 0, the value recorded when a floor gives no timing, are left out: a of 12 and 10
    // against b of 10 and 0 leaves just 1.2.
    Series r;
    for (std::size_t i = 0; i < std::min(a.ms.size(), b.ms.size()); ++i)
        if (b.ms[i] > 0)
            r.ms.push_back(a.ms[i] / b.ms[i]);
    return r.median();
}

double ms_of(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

struct Database {
    const char* name;
    QString program_dbparm;  // sqlca's DBParm connect string (the credentials come from sqlca)
    QString client_string;  // the same for the floor client, with the user
    QByteArray password;  // the floor client's, through its environment
};

// Measures one database and prints its report. The caller must have started the shell session on
// the same database. Returns 0 once the report is printed, or 1 when the connection or a floor
// client fails to start or the list has no rows.
int measure(const Database& db, const QString& user, const QByteArray& password, floors::ShellSession& shell,
            const QString& libpq_conninfo, int rounds)
{
    Transaction sqlca;
    sqlca.DBMS = Text("odbc");
    // The single quotes keep the semicolons of the connection string inside one DBParm value.
    sqlca.DBParm = Text("ConnectString='" + db.program_dbparm.toStdString() + "'");
    sqlca.LogID = Text(user.toStdString());
    sqlca.UserID = sqlca.LogID;
    sqlca.LogPass = Text(password.toStdString());
    sqlca.connect();
    if (sqlca.SQLCode != 0) {
        std::fprintf(stderr, "bench_views: cannot connect: %s\n", sqlca.SQLErrText.c_str());
        return 1;
    }
    const auto& view = views::d_pat_inward_all();
    // The text is taken for the connected dialect, so this must follow connect. The floors are
    // given this same text, which is what makes their times comparable.
    const std::string_view sql_text = view.query.text_for(sqlca.dialect());
    // The length is passed along because a string_view need not end in a null character.
    const QString sql = QString::fromUtf8(sql_text.data(), static_cast<qsizetype>(sql_text.size()));
    const QString bin = QCoreApplication::applicationDirPath();

    floors::FloorProcess odbc;
    QProcessEnvironment client_env = QProcessEnvironment::systemEnvironment();
    // The password travels in the client's environment, not among its arguments. With an empty
    // one, as for SQLite, the variable is not added.
    if (!db.password.isEmpty())
        client_env.insert(QStringLiteral("QUORLIN_FLOOR_PWD"), QString::fromUtf8(db.password));
    if (!odbc.start(bin + QStringLiteral("/bench_odbc_client"), {db.client_string}, client_env))
        return 1;
    floors::FloorProcess libpq;
    // The libpq floor is optional: it is skipped without a conninfo or when its program was not
    // built beside this one. Once chosen, a failure to start it ends the measurement.
    const bool with_libpq = !libpq_conninfo.isEmpty() && QFileInfo::exists(bin + QStringLiteral("/bench_libpq_client"));
    if (with_libpq) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), QString::fromUtf8(password));
        if (!libpq.start(bin + QStringLiteral("/bench_libpq_client"), {libpq_conninfo}, env))
            return 1;
    }

    // The list as the main window holds it: its size, shown, then narrowed to one department.
    Control list(view);
    list.resize(platform::x_pixels(1422), platform::y_pixels(1056));
    list.show();
    // Delivers the pending show and resize events now, so that their cost does not fall into the
    // first timing.
    QApplication::processEvents();
    list.settransobject(sqlca);
    // The unfiltered row count, kept as the reference for the ODBC client's count and for the
    // report.
    const long beds = list.retrieve();
    if (beds <= 0) {
        std::fprintf(stderr, "bench_views: the patient list is empty\n");
        return 1;
    }
    // The department comes from a row in the middle of the list, so the filter is sure to keep at
    // least that row; with 1000 beds it is row 500.
    const Text department = list.getitemstring(beds / 2, "dept_code");
    // A second holder of the same view, with rows of its own, so that timing it leaves the
    // control's list alone.
    Store store(view);

    // The three part_ series split up shown, which times the same stretch as a whole.
    Series shown, part_retrieve, part_filter, part_paint, retrieved, client, shell_ms, pq;
    long client_rows = 0;
    // The lambdas capture by reference and append to the series above, one entry per call, so
    // those locals must outlive this vector. Their order here is the base that the rounds rotate.
    std::vector<std::function<void()>> measurements = {
        [&] {  // retrieve, filter and show (the first screen painted), as the list's button does
            QElapsedTimer all, part;
            all.start();
            part.start();
            // Resets the filter left by the previous round, so that the retrieve is timed without
            // it.
            list.setfilter();
            list.retrieve();
            part_retrieve.ms.push_back(ms_of(part));
            part.restart();
            list.setfilter("dept_code", department);
            list.filter();
            part_filter.ms.push_back(ms_of(part));
            part.restart();
            // repaint draws before it returns, whereas update would only queue the paint and leave
            // it out of the timing.
            list.grid()->viewport()->repaint();
            part_paint.ms.push_back(ms_of(part));
            shown.ms.push_back(ms_of(all));
        },
        [&] {  // the store alone, no widgets
            QElapsedTimer t;
            t.start();
            store.retrieve(sqlca);
            retrieved.ms.push_back(ms_of(t));
        },
        [&] { client.ms.push_back(odbc.direct(sql, &client_rows).value_or(0)); },
        [&] { shell_ms.ms.push_back(shell.statement(sql).value_or(0)); },
        [&] {
            // Without the client the slot stays in the rotation but records nothing, and the
            // report leaves out its line.
            if (with_libpq)
                pq.ms.push_back(libpq.direct(sql).value_or(0));
        },
    };
    // The warm-up takes first-time costs such as cold caches; its timings are thrown away below,
    // though client_rows and the retrieved rows stay.
    for (auto& m : measurements)  // one warm-up round
        m();
    for (Series* s : {&shown, &part_retrieve, &part_filter, &part_paint, &retrieved, &client, &shell_ms, &pq})
        s->ms.clear();
    // Round r starts at measurement r modulo 5: round 1 runs 1, 2, 3, 4, 0. No measurement thus
    // always follows the same start, and each series still gets its entry at index r, as ratio
    // requires.
    for (int r = 0; r < rounds; ++r)
        for (std::size_t k = 0; k < measurements.size(); ++k)
            measurements[(k + static_cast<std::size_t>(r)) % measurements.size()]();
    // The control still holds the filter of its last run, so this counts the rows of the one
    // department.
    const long kept = list.rowcount();
    // A difference is only reported, since the timings then cover unequal work; the report still
    // follows.
    if (client_rows != beds)
        std::fprintf(stderr, "bench_views: the ODBC client read %ld rows, the store %ld\n", client_rows, beds);

    // The filter is set once, outside the clock, and works on the rows of the store's last
    // retrieve. A single run is short, hence 1001 of them; the odd count gives an exact middle at
    // index 500.
    store.setfilter(Filter{"dept_code", department});
    Series filtered;
    for (int i = 0; i < 1001; ++i) {
        QElapsedTimer t;
        t.start();
        store.filter();
        filtered.ms.push_back(ms_of(t));
    }

    const double f = client.median();
    // Prints median and range, and on request the two ratios, each a median of per-round ratios
    // and so not always the quotient of the printed medians.
    auto line = [&](const char* what, const Series& s, bool beside_floor) {
        std::printf("  %-50s %8.2f ms [%7.2f %7.2f]", what, s.median(), s.low(), s.high());
        if (beside_floor)
            std::printf("  %5.2f x the ODBC client  %5.2f x the shell", ratio(s, client), ratio(s, shell_ms));
        std::printf("\n");
    };
    std::printf(
        "%s: patient list d_pat_inward_all, %ld beds, one department keeps %ld (medians of %d interleaved rounds "
        "[range]; ratios: medians of the rounds' own ratios)\n",
        db.name, beds, kept, rounds);
    line("the shell, the same query (its own timing)", shell_ms, false);
    // Written out apart from line, which would also compare the client with itself.
    std::printf("  %-50s %8.2f ms [%7.2f %7.2f]  %5.2f x the shell\n", "ODBC client: every value as text, row arrays",
                f, client.low(), client.high(), ratio(client, shell_ms));
    if (with_libpq)
        std::printf("  %-50s %8.2f ms [%7.2f %7.2f]  %5.2f x the shell (reference)\n", "libpq, every value",
                    pq.median(), pq.low(), pq.high(), ratio(pq, shell_ms));
    line("store retrieve (typed cells, no widgets)", retrieved, true);
    line("control: retrieve + filter + show (first paint)", shown, true);
    // The targets here and below are printed for the reader; missing them does not change the
    // return value.
    std::printf(
        "    target: <= 1.10 x the ODBC client; of which the control's retrieve %.2f ms, its filter %.2f ms, the "
        "first paint %.2f ms\n",
        part_retrieve.median(), part_filter.median(), part_paint.median());
    std::printf("  filter of %ld rows on dept_code:                   %8.3f ms  (target < 1 ms)\n", beds,
                filtered.median());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The two SQLite arguments come as a pair or not at all. Wrong usage exits with 2, a failed
    // measurement with 1.
    if (argc != 5 && argc != 7) {
        std::fprintf(
            stderr,
            "usage: bench_views PORT DATABASE USER PSQL [SQLITE_FILE SQLITE3] (password in QUORLIN_BENCH_PASSWORD)\n");
        return 2;
    }
    // Must precede QApplication, which picks its platform when constructed. Offscreen needs no
    // display; a value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString port = QString::fromLocal8Bit(argv[1]);
    const QString database = QString::fromLocal8Bit(argv[2]);
    const QString user = QString::fromLocal8Bit(argv[3]);
    const QString psql = QString::fromLocal8Bit(argv[4]);
    const QByteArray password = qgetenv("QUORLIN_BENCH_PASSWORD");
    // A value that does not parse as a number counts as 0 rounds.
    const int rounds =
        qEnvironmentVariableIsSet("QUORLIN_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("QUORLIN_BENCH_ROUNDS") : 21;

    const QString pg = QStringLiteral("DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=") + port +
                       QStringLiteral(";Database=") + database;
    // The program's string leaves out the user, which reaches it through sqlca, while the floor
    // client needs UID in its own string.
    const Database postgresql{"PostgreSQL through ODBC", pg, pg + QStringLiteral(";UID=") + user, password};
    floors::ShellSession psql_session;
    if (!psql_session.start_psql(psql,
                                 {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), port,
                                  QStringLiteral("-U"), user, QStringLiteral("-d"), database},
                                 password)) {
        std::fprintf(stderr, "bench_views: psql did not start\n");
        return 1;
    }
    const QString conninfo = QStringLiteral("host=127.0.0.1 port=") + port + QStringLiteral(" dbname=") + database +
                             QStringLiteral(" user=") + user;
    // A failure here ends the run before SQLite is tried.
    if (const int failed = measure(postgresql, user, password, psql_session, conninfo, rounds))
        return failed;

    if (argc == 7) {
        const QString file = QString::fromLocal8Bit(argv[5]);
        // NoCreat=1 makes the driver refuse a missing file instead of creating an empty database.
        const QString sqlite = QStringLiteral("DRIVER=SQLite3;Database=") + file + QStringLiteral(";NoCreat=1");
        floors::ShellSession sqlite3;
        if (!sqlite3.start_sqlite3(QString::fromLocal8Bit(argv[6]), file)) {
            std::fprintf(stderr, "bench_views: sqlite3 did not start\n");
            return 1;
        }
        // Both connection strings are the same, as no user is named. The empty password adds no
        // variable for the client, and the empty conninfo switches the libpq floor off.
        if (const int failed =
                measure({"SQLite through ODBC", sqlite, sqlite, {}}, user, password, sqlite3, {}, rounds))
            return failed;
    }
    return 0;
}
