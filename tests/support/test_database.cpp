/*
 * Builds what a test needs to reach its databases from environment variables, read afresh at each
 * call: a connection string, a filled Transaction or a quorlin.ini, which share the same accessors
 * and so agree. A second part works on the outage cluster by running the script that
 * QUORLIN_PG_CLUSTER names, as a child process with a fixed PATH. One-off commands and queries
 * wait for that process to end. TableLock instead keeps its psql session open, because the lock
 * lasts only as long as the transaction in it.
 */
#include "tests/support/test_database.h"

#include "platform/core/gbk.h"

#include <QProcess>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace test_db {

namespace {

// An empty value counts as unset. std::exit ends the whole test program, not just the running
// test, and skips the destructors of local objects.
std::string setting(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        std::fprintf(stderr, "%s is not set: run this test through ctest, whose fixture test_database provides it\n",
                     name);
        std::exit(1);
    }
    return value;
}

}  // namespace

std::string host()
{
    return setting("QUORLIN_TEST_DB_HOST");
}
int port()
{
    // std::stoi throws std::invalid_argument when the value does not begin with a number.
    return std::stoi(setting("QUORLIN_TEST_DB_PORT"));
}
std::string password()
{
    return setting("QUORLIN_TEST_DB_PASSWORD");
}
std::string user()
{
    return setting("QUORLIN_TEST_DB_USER");
}
std::string nurse()
{
    return setting("QUORLIN_TEST_DB_NURSE");
}
std::string stranger()
{
    return setting("QUORLIN_TEST_DB_STRANGER");
}
std::string sqlite_file()
{
    return setting("QUORLIN_TEST_DB_SQLITE");
}

std::string database_name(Database database)
{
    switch (database) {
    case Database::hospital:
        return setting("QUORLIN_TEST_DB_HOSPITAL");
    case Database::null_ip:
        return setting("QUORLIN_TEST_DB_NULL_IP");
    case Database::no_work_path_row:
        return setting("QUORLIN_TEST_DB_NO_WORK_PATH_ROW");
    case Database::no_work_path_table:
        return setting("QUORLIN_TEST_DB_NO_WORK_PATH_TABLE");
    case Database::empty_paths:
        return setting("QUORLIN_TEST_DB_EMPTY_PATHS");
    case Database::record_server:
        return setting("QUORLIN_TEST_DB_RECORD_SERVER");
    case Database::sqlite:
        return sqlite_file();
    }
    // Reached only with a value outside the enumerators. Without a default label, a compiler that
    // checks enum switches can point at a new enumerator that has no case.
    return {};
}

std::string connect_string(Database database)
{
    // SQLite needs neither server nor port, so those variables are not read here; use() and
    // write_ini() still read the host for every database.
    if (database == Database::sqlite)
        return "DRIVER=SQLite3;Database=" + sqlite_file() + ";NoCreat=1";
    // The login is left out of the string; use() passes it in LogID and LogPass.
    return "DRIVER={PostgreSQL Unicode};Server=" + host() + ";Port=" + std::to_string(port()) +
           ";Database=" + database_name(database);
}

void use(platform::Transaction& transaction, Database database, const std::string& login,
         const std::string& login_password)
{
    transaction.DBMS = "odbc";
    transaction.ServerName = host();
    transaction.Database = database_name(database);
    transaction.UserID = login;
    transaction.DBParm = "ConnectString='" + connect_string(database) + "'";
    transaction.LogID = login;
    transaction.LogPass = login_password;
}

std::filesystem::path write_ini(const std::filesystem::path& folder, Database database, std::string_view wardcode,
                                const std::string& login)
{
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "quorlin.ini";
    // Binary mode keeps the written CR LF pairs as they are on every platform, and trunc replaces
    // an ini left by an earlier call.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "[DataBase]\r\n"
        << "servername=" << host() << "\r\n"
        << "dbms=odbc\r\n"
        << "database=" << database_name(database) << "\r\n"
        << "userid=" << login << "\r\n"
        << "dbparm=ConnectString='" << connect_string(database) << "'\r\n"
        << "logid=" << login << "\r\n"
        << "\r\n[dept]\r\n"
        << "wardcode=" << wardcode
        << "\r\n"
        // The word processor's road; a test of the reading pane says pane=1.
        << "\r\n[reader]\r\npane=0\r\n";
    // The stream is closed as the function returns, so the caller finds the file complete.
    return file;
}

platform::Text gbk(std::string_view utf8)
{
    // The explicit length matters because a string_view need not end in a null byte.
    return platform::to_text(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string utf8(const platform::Text& text)
{
    return platform::to_qstring(text).toStdString();
}

// The script gets the command, then the state from QUORLIN_OUTAGE_DB_STATE, then the arguments:
// "halt" alone becomes "halt STATE".
std::string outage_cluster(const std::string& command, const std::vector<std::string>& arguments)
{
    QStringList all{QString::fromStdString(command), QString::fromStdString(setting("QUORLIN_OUTAGE_DB_STATE"))};
    for (const std::string& argument : arguments)
        all << QString::fromStdString(argument);
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"),
               QStringLiteral("/usr/sbin:/usr/bin:/sbin:/bin"));  // a test may have narrowed its own
    script.setProcessEnvironment(env);
    script.start(QString::fromStdString(setting("QUORLIN_PG_CLUSTER")), all);
    // waitForFinished is also false when the script could not be started, so that case gives the
    // same message after less than the two minutes.
    if (!script.waitForFinished(120000))
        return command + ": did not end";
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        return command + ": " + script.readAllStandardError().toStdString() + " (failed)";
    return {};
}

namespace {

// Returns the caller's own object, or null when it did not start within 10 s; ownership does not
// move. -X keeps a personal psqlrc from changing the output, and ON_ERROR_STOP makes psql end at
// the first failing statement, which callers notice by its exit.
QProcess* start_outage_psql(QProcess& psql, const QStringList& arguments)
{
    QStringList all{QStringLiteral("psql"), QString::fromStdString(setting("QUORLIN_OUTAGE_DB_STATE")),
                    QStringLiteral("-X"),   QStringLiteral("-q"),
                    QStringLiteral("-v"),   QStringLiteral("ON_ERROR_STOP=1"),
                    QStringLiteral("-d"),   QString::fromStdString(database_name(Database::hospital))};
    all << arguments;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/sbin:/usr/bin:/sbin:/bin"));
    psql.setProcessEnvironment(env);
    psql.start(QString::fromStdString(setting("QUORLIN_PG_CLUSTER")), all);
    return psql.waitForStarted(10000) ? &psql : nullptr;
}

}  // namespace

std::string outage_cluster_query(const std::string& sql)
{
    QProcess psql;
    // -At prints bare values without headers or padding, so a count arrives as "1". A query that
    // yields no rows gives "" just as a failure does.
    if (!start_outage_psql(psql, {QStringLiteral("-At"), QStringLiteral("-c"), QString::fromStdString(sql)}) ||
        !psql.waitForFinished(30000) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0)
        return {};
    return QString::fromUtf8(psql.readAllStandardOutput()).trimmed().toStdString();
}

TableLock::TableLock(const std::string& table) : table_(table), session_(std::make_unique<QProcess>())
{
    // With neither -c nor a file, psql reads statements from its standard input, and the
    // transaction stays open while that channel does. write() only queues the bytes here; the
    // waiting in held() sends them.
    if (start_outage_psql(*session_, {}))
        session_->write(QByteArray::fromStdString("BEGIN;\nLOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE;\n"));
}

TableLock::~TableLock()
{
    release();
}

bool TableLock::held() const
{
    // Asked from a second session. The granted condition leaves out a LOCK TABLE still queued
    // behind other transactions.
    const std::string granted = "SELECT count(*) FROM pg_locks WHERE relation = '" + table_ +
                                "'::regclass AND mode = 'AccessExclusiveLock' AND granted";
    // 300 pauses of 100 ms make up the 30 s; the time the queries take comes on top.
    for (int tries = 0; tries < 300; ++tries) {
        if (outage_cluster_query(granted) == "1")
            return true;
        // psql has ended, for instance because LOCK TABLE failed, so the lock can no longer come.
        if (session_->state() == QProcess::NotRunning)
            return false;
        // Serves as the pause, and also lets QProcess send the queued statements when no event
        // loop is running.
        session_->waitForFinished(100);
    }
    return false;
}

void TableLock::release()
{
    // Makes a second call harmless, such as the destructor's after an explicit release().
    if (session_->state() == QProcess::NotRunning)
        return;
    session_->write("COMMIT;\n");
    // Takes effect once the queued COMMIT is written; psql then reads end of input and exits.
    session_->closeWriteChannel();
    if (!session_->waitForFinished(30000))
        session_->kill();
    // Collects the process after kill(); returns at once if it has already ended.
    session_->waitForFinished(5000);
}

}  // namespace test_db
