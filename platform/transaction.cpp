#include "platform/transaction.h"

#include "platform/gbk.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace platform {

std::string_view Sql::text_for(Dialect dialect) const
{
    if (dialect == Dialect::oracle)
        return oracle;
    if (dialect == Dialect::sqlite && !sqlite.empty())
        return sqlite;
    return postgresql.empty() ? oracle : postgresql;
}

namespace {

QAtomicInteger<unsigned> connection_counter;

// Set by an exit handler registered after Qt SQL made its own globals, so it runs before they are
// destroyed and before the destructors of global transactions made earlier.
std::atomic<bool> process_ending{false};

void watch_for_process_end()
{
    static const bool registered = [] { return std::atexit([] { process_ending = true; }) == 0; }();
    (void)registered;
}

std::string lower_ascii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The Qt SQL driver behind a database interface identifier; nullopt for an unknown identifier.
std::optional<QString> driver_for(const Text& dbms)
{
    const std::string id = lower_ascii(trim(dbms).bytes());
    if (id == "odbc")
        return QStringLiteral("QODBC");
    if (std::find(oracle_identifiers.begin(), oracle_identifiers.end(), id) != oracle_identifiers.end())
        return QStringLiteral("QOCI");
    return std::nullopt;
}

// The value of ConnectString='…' in a DBParm (comma-separated Name='value' pairs; a value may
// hold commas and the other kind of quote). Empty when absent.
std::string connect_string_of(const std::string& dbparm)
{
    const std::string lower = lower_ascii(dbparm);
    static constexpr std::string_view key = "connectstring";
    for (std::size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, at + 1)) {
        // Only a whole parameter name counts, not the tail of a longer one.
        if (at > 0) {
            const char before = lower[at - 1];
            if (before != ',' && before != ' ' && before != '\t')
                continue;
        }
        std::size_t i = at + key.size();
        while (i < dbparm.size() && (dbparm[i] == ' ' || dbparm[i] == '\t'))
            ++i;
        if (i >= dbparm.size() || dbparm[i] != '=')
            continue;
        ++i;
        while (i < dbparm.size() && (dbparm[i] == ' ' || dbparm[i] == '\t'))
            ++i;
        if (i >= dbparm.size())
            return {};
        const char quote = dbparm[i];
        if (quote != '\'' && quote != '"') {
            const std::size_t end = dbparm.find(',', i);
            return dbparm.substr(i, end == std::string::npos ? std::string::npos : end - i);
        }
        const std::size_t end = dbparm.find(quote, i + 1);
        return dbparm.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    }
    return {};
}

// An ODBC attribute value in braces, so that ';', '=' or '}' in a typed name or password cannot
// add or change attributes of the connection string. psqlodbc honours braces for PWD only, so a
// plain name goes as it is and only a name that would break the string is braced (and refused).
QString odbc_braced(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

QString odbc_user(const QString& value)
{
    static const QString special = QStringLiteral(";{}=");
    const bool plain = std::none_of(value.begin(), value.end(), [](QChar c) { return special.contains(c); })
                       && value.trimmed() == value;
    return plain ? value : odbc_braced(value);
}

bool contains_ci(const QString& haystack, QLatin1String needle)
{
    return haystack.contains(needle, Qt::CaseInsensitive);
}

// QODBC takes a name without DRIVER=/SERVER= for a DSN and puts "DSN=" before it itself.
QString odbc_database_name(const Text& dbparm, const Text& database, const Text& log_id, const Text& log_pass)
{
    QString connect = to_qstring(Text(connect_string_of(dbparm.bytes())));
    if (connect.isEmpty())
        connect = QStringLiteral("DSN=") + to_qstring(database);
    while (connect.endsWith(QLatin1Char(';')))
        connect.chop(1);
    // The typed credentials come last, where psqlodbc prefers them to any in the ini's string.
    if (!log_id.is_null() && !log_id.is_empty())
        connect += QStringLiteral(";UID=") + odbc_user(to_qstring(log_id));
    if (!log_pass.is_null() && !log_pass.is_empty())
        connect += QStringLiteral(";PWD=") + odbc_braced(to_qstring(log_pass));
    const bool qt_keeps_it = contains_ci(connect, QLatin1String("DRIVER=")) || contains_ci(connect, QLatin1String("SERVER="))
                             || contains_ci(connect, QLatin1String(".dsn"));
    if (!qt_keeps_it && connect.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive))
        connect.remove(0, 4);
    return connect;
}

long native_code(const QSqlError& error)
{
    bool ok = false;
    // QODBC may report several diagnostics; the first code is the database's own.
    const QString first = error.nativeErrorCode().section(QLatin1Char(';'), 0, 0).trimmed();
    const long code = first.toLong(&ok);
    return ok ? code : -1;
}

QString message_of(const QSqlError& error, const Text& secret)
{
    QString message = error.databaseText().trimmed();
    if (message.isEmpty())
        message = error.driverText().trimmed();
    if (message.isEmpty())
        message = QStringLiteral("Unknown database error");
    // A driver may echo parts of the connection string, so the password is masked; one of fewer
    // than four characters is left, as it would match ordinary words and numbers of the message.
    const QString password = to_qstring(secret);
    if (password.size() >= 4)
        message.replace(password, QStringLiteral("********"));
    return message;
}

QVariant bound_value(const SqlArg& arg)
{
    if (const Text* text = std::get_if<Text>(&arg)) {
        if (text->is_null())
            return QVariant(QMetaType(QMetaType::QString));
        return QVariant(to_qstring(*text));
    }
    if (const long long* whole = std::get_if<long long>(&arg))
        return QVariant(static_cast<qlonglong>(*whole));
    return QVariant(std::get<double>(arg));
}

Text value_text(const QVariant& value)
{
    if (value.isNull())
        return Text::null();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return to_text(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    case QMetaType::QDate:
        return to_text(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QTime:
        return to_text(value.toTime().toString(QStringLiteral("hh:mm:ss")));
    case QMetaType::Double:
    case QMetaType::Float:
        return to_text(QString::number(value.toDouble(), 'g', 15));
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return Text(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    default:
        return to_text(value.toString());
    }
}

Dialect detect_dialect(QSqlDatabase& db, const QString& driver)
{
    if (driver == QLatin1String("QOCI"))
        return Dialect::oracle;
    switch (db.driver()->dbmsType()) {
    case QSqlDriver::PostgreSQL:
        return Dialect::postgresql;
    case QSqlDriver::Oracle:
        return Dialect::oracle;
    case QSqlDriver::SQLite:
        return Dialect::sqlite;
    default:
        break;
    }
    // QODBC does not know SQLite by its DBMS name; sqlite_version() exists nowhere else.
    QSqlQuery probe(db);
    if (probe.exec(QStringLiteral("SELECT sqlite_version()")) && probe.next())
        return Dialect::sqlite;
    return Dialect::unknown;
}

}  // namespace

Transaction::Transaction() = default;

Transaction::~Transaction()
{
    if (connection_name_.empty() || process_ending)
        return;
    disconnect();
}

void Transaction::connect()
{
    disconnect();
    dialect_ = Dialect::unknown;

    const std::optional<QString> driver = driver_for(DBMS);
    if (!driver) {
        std::string known = "odbc";
        for (std::string_view id : oracle_identifiers)
            known.append(", ").append(id);
        set_error(-1, Text("DBMS \"") + DBMS + Text("\" names no database interface known here (" + known + ")"));
        return;
    }
    if (!QSqlDatabase::isDriverAvailable(*driver)) {
        set_error(-1, Text("DBMS \"") + DBMS + Text("\" needs the Qt SQL driver ") + to_text(*driver)
                          + Text(", which this workstation does not have"));
        return;
    }

    const QString name = QStringLiteral("quorlin_transaction_%1").arg(connection_counter.fetchAndAddRelaxed(1) + 1);
    bool opened = false;
    QSqlError error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(*driver, name);
        watch_for_process_end();
        if (*driver == QLatin1String("QODBC")) {
            db.setDatabaseName(odbc_database_name(DBParm, Database, LogID, LogPass));
            // The program only reads; drivers that honour it refuse writes as well.
            db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"));
        } else {
            // Oracle: ServerName is the connect identifier (TNS name or host:port/service).
            db.setDatabaseName(to_qstring(ServerName));
            db.setUserName(to_qstring(LogID));
            db.setPassword(to_qstring(LogPass));
        }
        opened = db.open();
        if (opened) {
            dialect_ = detect_dialect(db, *driver);
        } else {
            error = db.lastError();
        }
    }
    if (!opened) {
        QSqlDatabase::removeDatabase(name);
        set_error(error);
        return;
    }
    connection_name_ = name.toStdString();
    connected_ = true;
    SQLCode = 0;
    SQLDBCode = 0;
    SQLErrText = Text();
}

void Transaction::disconnect()
{
    if (connection_name_.empty()) {
        connected_ = false;
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(QString::fromStdString(connection_name_), false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromStdString(connection_name_));
    connection_name_.clear();
    connected_ = false;
    dialect_ = Dialect::unknown;
    SQLCode = 0;
    SQLDBCode = 0;
    SQLErrText = Text();
}

bool Transaction::is_connected() const
{
    return connected_;
}

Dialect Transaction::dialect() const
{
    return dialect_;
}

QSqlDatabase Transaction::database() const
{
    if (!connected_)
        return QSqlDatabase();
    return QSqlDatabase::database(QString::fromStdString(connection_name_), false);
}

void Transaction::set_error(long db_code, const Text& message)
{
    SQLCode = -1;
    SQLDBCode = db_code;
    SQLErrText = message;
}

void Transaction::set_error(const QSqlError& error)
{
    set_error(native_code(error), to_text(message_of(error, LogPass)));
}

long Transaction::select_into(const Sql& sql, std::initializer_list<SqlArg> args, std::initializer_list<Text*> into)
{
    if (!connected_) {
        set_error(-1, Text(not_connected_text));
        return SQLCode;
    }
    QSqlDatabase db = database();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Exact decimals arrive as the database writes them, not through a double.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);

    const std::string_view text = sql.text_for(dialect_);
    if (!query.prepare(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))) {
        const QSqlError error = query.lastError();
        set_error(error);
        return SQLCode;
    }
    for (const SqlArg& arg : args)
        query.addBindValue(bound_value(arg));
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        set_error(error);
        return SQLCode;
    }
    if (!query.next()) {
        const QSqlError error = query.lastError();
        if (error.isValid() && error.type() != QSqlError::NoError) {
            set_error(error);
            return SQLCode;
        }
        SQLCode = 100;
        SQLDBCode = 0;
        SQLErrText = Text();
        return SQLCode;
    }

    const int columns = query.record().count();
    if (columns < static_cast<int>(into.size())) {
        set_error(-1, to_text(QStringLiteral("The statement gives %1 columns for %2 targets").arg(columns).arg(into.size())));
        return SQLCode;
    }
    std::vector<Text> row;
    row.reserve(into.size());
    for (int i = 0; i < static_cast<int>(into.size()); ++i)
        row.push_back(value_text(query.value(i)));

    if (query.next()) {
        set_error(-1, Text("The statement found more than one row where it expects one"));
        return SQLCode;
    }

    std::size_t i = 0;
    for (Text* target : into) {
        if (target != nullptr)
            *target = std::move(row[i]);
        ++i;
    }
    SQLCode = 0;
    SQLDBCode = 0;
    SQLErrText = Text();
    return SQLCode;
}

}  // namespace platform
