// bench_views: the patient list d_pat_inward_all of a large hospital, timed in one run beside
// the same query in psql over the same kind of connection (TCP to 127.0.0.1, one session, the
// output thrown away). Run through bench/views/run, which starts the database.
//   bench_views PORT DATABASE USER PSQL    (password in QUORLIN_BENCH_PASSWORD)
#include "views/d_pat_inward_all.h"

#include "platform/dataview/control.h"
#include "platform/dataview/grid_view.h"
#include "platform/dataview/store.h"
#include "platform/units.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using platform::Text;
using platform::Transaction;
using platform::dataview::Control;
using platform::dataview::Filter;
using platform::dataview::Store;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <typename F>
std::vector<double> times_ms(int runs, F&& f)
{
    std::vector<double> out;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        out.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    return out;
}

// The query's own time inside one psql session (\timing), fetching and formatting every row.
std::vector<double> psql_times(const QString& psql, const QString& port, const QString& database, const QString& user,
                               const QByteArray& password, const QString& sql, int runs)
{
    QByteArray script = "\\timing on\n\\o /dev/null\n";
    for (int i = 0; i < runs; ++i)
        script += sql.toUtf8() + ";\n";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), QString::fromUtf8(password));
    p.setProcessEnvironment(env);
    p.start(psql, {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                   QStringLiteral("-p"), port, QStringLiteral("-U"), user, QStringLiteral("-d"), database});
    p.write(script);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    std::vector<double> out;
    const QRegularExpression time(QStringLiteral("Time: ([0-9.]+) ms"));
    auto it = time.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    while (it.hasNext())
        out.push_back(it.next().captured(1).toDouble());
    return out;
}

// The driver's own floor: the statement executed on sqlca's ODBC connection and its rows walked
// 256 a call, no column read.
double odbc_floor_ms(const QSqlDatabase& db, const QString& sql)
{
    const QVariant handle = db.driver()->handle();
    const SQLHDBC connection = *static_cast<const SQLHDBC*>(handle.constData());
    SQLHSTMT statement = SQL_NULL_HSTMT;
    QElapsedTimer t;
    t.start();
    SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
    SQLULEN fetched = 0;
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{256}), 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLExecDirectW(statement, const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(sql.utf16())),
                   static_cast<SQLINTEGER>(sql.size()));
    while (SQL_SUCCEEDED(SQLFetch(statement))) {
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_views PORT DATABASE USER PSQL (password in QUORLIN_BENCH_PASSWORD)\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString port = QString::fromLocal8Bit(argv[1]);
    const QString database = QString::fromLocal8Bit(argv[2]);
    const QString user = QString::fromLocal8Bit(argv[3]);
    const QString psql = QString::fromLocal8Bit(argv[4]);
    const QByteArray password = qgetenv("QUORLIN_BENCH_PASSWORD");

    Transaction sqlca;
    sqlca.DBMS = Text("odbc");
    sqlca.DBParm = Text("ConnectString='DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=" + port.toStdString() +
                        ";Database=" + database.toStdString() + "'");
    sqlca.LogID = Text(user.toStdString());
    sqlca.UserID = sqlca.LogID;
    sqlca.LogPass = Text(password.toStdString());
    sqlca.connect();
    if (sqlca.SQLCode != 0) {
        std::fprintf(stderr, "bench_views: cannot connect: %s\n", sqlca.SQLErrText.c_str());
        return 1;
    }

    const auto& view = views::d_pat_inward_all();
    const std::string_view sql_text = view.query.text_for(sqlca.dialect());
    const QString sql = QString::fromUtf8(sql_text.data(), static_cast<qsizetype>(sql_text.size()));
    constexpr int runs = 21;

    // The list as the main window holds it: its size, shown, then narrowed to one department.
    Control list(view);
    list.resize(platform::x_pixels(1422), platform::y_pixels(1056));
    list.show();
    QApplication::processEvents();
    list.settransobject(sqlca);
    const long beds = list.retrieve();
    if (beds <= 0) {
        std::fprintf(stderr, "bench_views: the patient list is empty\n");
        return 1;
    }
    const Text department = list.getitemstring(beds / 2, "dept_code");

    // Retrieve, filter and show (the first screen painted), as a press of the list's button does.
    // Each run's parts too: the control's retrieve, the filter, the paint.
    std::vector<double> part_retrieve, part_filter, part_paint;
    const auto shown = times_ms(runs, [&] {
        QElapsedTimer part;
        part.start();
        list.setfilter();
        list.retrieve();
        part_retrieve.push_back(static_cast<double>(part.nsecsElapsed()) / 1e6);
        part.restart();
        list.setfilter("dept_code", department);
        list.filter();
        part_filter.push_back(static_cast<double>(part.nsecsElapsed()) / 1e6);
        part.restart();
        list.grid()->viewport()->repaint();
        part_paint.push_back(static_cast<double>(part.nsecsElapsed()) / 1e6);
    });
    const long kept = list.rowcount();

    // The parts: the store alone (no widgets), and the bare driver loop reading every value.
    Store store(view);
    const auto retrieved = times_ms(runs, [&] { store.retrieve(sqlca); });
    const auto driver = times_ms(runs, [&] {
        QSqlQuery q(sqlca.database());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.exec(sql);
        const int columns = static_cast<int>(view.columns.size());
        while (q.next())
            for (int c = 0; c < columns; ++c)
                (void)q.value(c);
    });

    std::vector<double> floor;
    for (int i = 0; i < runs; ++i)
        floor.push_back(odbc_floor_ms(sqlca.database(), sql));

    // Filtering the retrieved rows alone.
    store.setfilter(Filter{"dept_code", department});
    const auto filtered = times_ms(1001, [&] { store.filter(); });

    const auto psql_query = psql_times(psql, port, database, user, password, sql, runs);
    if (psql_query.empty()) {
        std::fprintf(stderr, "bench_views: psql gave no timings\n");
        return 1;
    }

    const double p = median(psql_query);
    std::printf("patient list d_pat_inward_all: %ld beds, one department keeps %ld (medians of %d runs)\n", beds, kept, runs);
    std::printf("  psql, the same query in one session (\\timing, output to /dev/null): %8.2f ms\n", p);
    std::printf("  ODBC driver loop alone (QSqlQuery, every value read):             %8.2f ms  (%.2f x psql)\n",
                median(driver), median(driver) / p);
    std::printf("  ODBC floor (the driver executes, rows walked, no column read):    %8.2f ms  (%.2f x psql)\n",
                median(floor), median(floor) / p);
    std::printf("  store retrieve (typed cells, no widgets):                         %8.2f ms  (%.2f x psql)\n",
                median(retrieved), median(retrieved) / p);
    std::printf("  control: retrieve + filter + show (first paint):                  %8.2f ms  (%.2f x psql; target <= 1.5)\n",
                median(shown), median(shown) / p);
    std::printf("    of which: the control's retrieve %.2f ms, its filter %.2f ms, the first paint %.2f ms\n", median(part_retrieve),
                median(part_filter), median(part_paint));
    std::printf("  filter of %ld rows on dept_code:                                  %8.3f ms  (target < 1 ms)\n",
                beds, median(filtered));
    return 0;
}
