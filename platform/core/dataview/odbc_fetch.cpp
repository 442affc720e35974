#include "platform/core/dataview/odbc_fetch.h"

#include "platform/core/dataview/odbc_calls.h"
#include "platform/core/dataview/result_columns.h"
#include "platform/core/odbc_state.h"
#include "platform/core/prepared_statements.h"
#include "platform/core/statement_thread.h"

#include <QSqlDriver>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace platform::dataview {

namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters are UTF-16 here");

constexpr SQLULEN block_rows = 256;
// A singleton lookup reads two rows at most: enough to tell one row from more than one.
constexpr SQLULEN lookup_rows = 2;
constexpr SQLULEN longest_text = 8190;  // characters; a longer column goes through Qt SQL
constexpr SQLLEN ascii_width = 64;  // bytes for a decimal, with its terminator

class Statement {
public:
    Statement(const OdbcCalls& odbc, SQLHDBC connection) : odbc_(odbc)
    {
        if (!SQL_SUCCEEDED(odbc_.alloc_handle(SQL_HANDLE_STMT, connection, &handle_)))
            handle_ = SQL_NULL_HSTMT;
    }
    ~Statement()
    {
        if (handle_ != SQL_NULL_HSTMT)
            odbc_.free_handle(SQL_HANDLE_STMT, handle_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    SQLHSTMT get() const { return handle_; }

private:
    const OdbcCalls& odbc_;
    SQLHSTMT handle_ = SQL_NULL_HSTMT;
};

// One bound parameter; its storage must stay put until the statement has run.
struct Parameter {
    QString text;
    double number = 0;
    qlonglong whole = 0;
    SQLLEN indicator = 0;
};

bool bind_parameters(const OdbcCalls& odbc, SQLHSTMT statement, const std::vector<QVariant>& values,
                     std::vector<Parameter>& storage)
{
    storage.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        Parameter& p = storage[i];
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        const int type = v.typeId();
        SQLRETURN r;
        if (type == QMetaType::Double) {
            p.number = v.isNull() ? 0 : v.toDouble();
            p.indicator = v.isNull() ? SQL_NULL_DATA : 0;
            r = odbc.bind_parameter(statement, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &p.number, 0,
                                    &p.indicator);
        } else if (type == QMetaType::LongLong) {
            p.whole = v.isNull() ? 0 : v.toLongLong();
            p.indicator = v.isNull() ? SQL_NULL_DATA : 0;
            r = odbc.bind_parameter(statement, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &p.whole, 0,
                                    &p.indicator);
        } else if (type == QMetaType::QString) {
            p.text = v.toString();
            const SQLULEN length = static_cast<SQLULEN>(p.text.size());
            p.indicator = v.isNull() ? SQL_NULL_DATA : static_cast<SQLLEN>(length * sizeof(SQLWCHAR));
            r = odbc.bind_parameter(statement, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                    std::max<SQLULEN>(length, 1), 0,
                                    const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(p.text.utf16())),
                                    p.indicator == SQL_NULL_DATA ? 0 : p.indicator, &p.indicator);
        } else {
            return false;
        }
        if (!SQL_SUCCEEDED(r))
            return false;
    }
    return true;
}

// A column bound for a block of rows: its values side by side, with their length indicators.
struct Binding {
    SQLSMALLINT c_type = SQL_C_WCHAR;
    bool utf8 = false;  // SQL_C_CHAR text as UTF-8 (a decimal's SQL_C_CHAR is ASCII digits)
    SQLLEN width = 0;  // bytes per value
    std::vector<unsigned char> values;
    std::vector<SQLLEN> indicators;
};

// What the driver says of one result column: its name, checked against the definition, and its
// size, which sets a text column's buffer.
struct Described {
    QString name;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
};

// One describe call per column serves both the name check and the binding.
std::optional<std::vector<Described>> describe_columns(const OdbcCalls& odbc, SQLHSTMT statement, std::size_t count)
{
    std::vector<Described> described(count);
    for (std::size_t c = 0; c < count; ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT name_length = 0, digits = 0, nullable = 0;
        if (!SQL_SUCCEEDED(odbc.describe_col(statement, static_cast<SQLUSMALLINT>(c + 1), name, 256, &name_length,
                                             &described[c].type, &described[c].size, &digits, &nullable)))
            return std::nullopt;
        described[c].name =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(name), std::min<qsizetype>(name_length, 255));
    }
    return described;
}

bool result_columns_match(const std::vector<Described>& described, const std::vector<Column>& columns)
{
    QStringList names;
    for (const Described& d : described)
        names.append(d.name);
    return result_columns_mismatch(names, columns).isEmpty();
}

bool bind_columns(const OdbcCalls& odbc, SQLHSTMT statement, const std::vector<Column>& columns,
                  const std::vector<Described>& described, bool utf8_text, SQLULEN block,
                  std::vector<Binding>& bindings)
{
    bindings.resize(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        Binding& b = bindings[c];
        const auto number = static_cast<SQLUSMALLINT>(c + 1);
        switch (columns[c].type) {
        case ColumnType::number:
            b.c_type = SQL_C_DOUBLE;
            b.width = sizeof(double);
            break;
        case ColumnType::datetime:
            b.c_type = SQL_C_TYPE_TIMESTAMP;
            b.width = sizeof(SQL_TIMESTAMP_STRUCT);
            break;
        // Exact, as the database writes it, in ASCII: the driver's conversion of each value to
        // UTF-16 (through iconv) costs more than reading the digits here.
        case ColumnType::decimal:
            b.c_type = SQL_C_CHAR;
            b.width = ascii_width;
            break;
        case ColumnType::char_n: {
            SQLULEN size = described[c].size;
            if (size == 0 || size > longest_text)
                size = longest_text;
            if (utf8_text) {  // the narrowest the driver gives whole: converted once, into the block
                b.c_type = SQL_C_CHAR;
                b.utf8 = true;
                b.width = static_cast<SQLLEN>(size * 4 + 1);
            } else {
                b.c_type = SQL_C_WCHAR;
                b.width = static_cast<SQLLEN>((size + 1) * sizeof(SQLWCHAR));
            }
            break;
        }
        }
        b.values.assign(static_cast<std::size_t>(b.width) * block, 0);
        b.indicators.assign(block, 0);
        if (!SQL_SUCCEEDED(odbc.bind_col(statement, number, b.c_type, b.values.data(), b.width, b.indicators.data())))
            return false;
    }
    return true;
}

// nullopt: the value does not fit its buffer (or the driver cannot tell its length).
std::optional<Cell> read_cell(const Binding& b, SQLULEN row, const Column& column, TextBlock& texts)
{
    const SQLLEN indicator = b.indicators[row];
    if (indicator == SQL_NULL_DATA)
        return Cell{};
    const unsigned char* value = b.values.data() + row * static_cast<SQLULEN>(b.width);
    switch (b.c_type) {
    case SQL_C_DOUBLE: {
        double d;
        std::memcpy(&d, value, sizeof d);
        return Cell{d};
    }
    case SQL_C_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT t;
        std::memcpy(&t, value, sizeof t);
        return Cell{wall_clock(QDate(t.year, t.month, t.day),
                               QTime(t.hour, t.minute, t.second, static_cast<int>(t.fraction / 1000000)))};
    }
    case SQL_C_CHAR: {
        if (indicator < 0 || indicator >= b.width)
            return std::nullopt;
        if (b.utf8)
            return Cell{texts.add_utf8(QByteArrayView(reinterpret_cast<const char*>(value), indicator))};
        const std::string_view ascii(reinterpret_cast<const char*>(value), static_cast<std::size_t>(indicator));
        char16_t wide[ascii_width];
        for (std::size_t i = 0; i < ascii.size(); ++i)
            wide[i] = static_cast<unsigned char>(ascii[i]);
        if (auto d = Decimal::parse(QStringView(wide, static_cast<qsizetype>(ascii.size())), column.size))
            return Cell{*d};
        return std::nullopt;
    }
    default:
        break;
    }
    if (indicator == SQL_NO_TOTAL || indicator < 0 || indicator >= b.width)
        return std::nullopt;
    const QStringView text(reinterpret_cast<const char16_t*>(value),
                           static_cast<qsizetype>(indicator / sizeof(SQLWCHAR)));
    if (column.type == ColumnType::decimal) {
        if (auto d = Decimal::parse(text, column.size))
            return Cell{*d};
        return std::nullopt;
    }
    return Cell{texts.add(text)};
}

// A statement handle with what stays bound to it: the targets of its row-array attributes, its
// parameters' storage and its columns' buffers (bound once its first execution described them).
struct Fetch final : PreparedStatements::Kept {
    Fetch(const OdbcCalls& odbc, SQLHDBC connection, SQLULEN rows)
        : statement(odbc, connection), block(rows), row_status(rows, SQL_ROW_SUCCESS)
    {
    }
    Statement statement;
    SQLULEN block;
    SQLULEN fetched = 0;
    std::vector<SQLUSMALLINT> row_status;
    std::vector<Parameter> parameters;
    std::vector<Binding> bindings;
};

// What a connection keeps, by statement text: a retrieval's handle, a lookup's, and the lookups
// whose columns this road does not read (they go through Qt SQL from then on).
constexpr const char* kept_kind = "block fetch";
constexpr const char* lookup_kind = "row lookup";
constexpr const char* lookup_declined_kind = "row lookup declined";

struct Declined final : PreparedStatements::Kept {};

// Whether this connection's driver hands text read as SQL_C_CHAR over as UTF-8, whole: what a
// driver gives as narrow text depends on it, its settings and the process's locale, so it is
// asked once per connection, with a text beyond ASCII that no other encoding writes alike.
struct NarrowText final : PreparedStatements::Kept {
    explicit NarrowText(bool is_utf8) : utf8(is_utf8) {}
    bool utf8;
};

constexpr const char* narrow_text_kind = "narrow text";

bool probe_utf8(const OdbcCalls& odbc, SQLHDBC connection)
{
    Statement statement(odbc, connection);
    if (statement.get() == SQL_NULL_HSTMT)
        return false;
    static const char16_t sent[] = u"中é";
    static constexpr char expected[] = "\xe4\xb8\xad\xc3\xa9";
    SQLLEN sent_length = 2 * sizeof(SQLWCHAR);
    char got[32] = {};
    SQLLEN got_length = 0;
    static const char16_t probe[] = u"SELECT ?";
    const bool answered =
        SQL_SUCCEEDED(odbc.bind_parameter(statement.get(), 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 2, 0,
                                          const_cast<char16_t*>(sent), sent_length, &sent_length)) &&
        SQL_SUCCEEDED(odbc.exec_direct(statement.get(), const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(probe)),
                                       SQL_NTS)) &&
        SQL_SUCCEEDED(odbc.bind_col(statement.get(), 1, SQL_C_CHAR, got, sizeof got, &got_length)) &&
        SQL_SUCCEEDED(odbc.fetch(statement.get()));
    return answered && got_length == static_cast<SQLLEN>(sizeof expected - 1) &&
           std::memcmp(got, expected, sizeof expected - 1) == 0;
}

// Outside a statement of the transaction there is no connection to remember it for: wide text.
bool text_arrives_as_utf8(const OdbcCalls& odbc, SQLHDBC connection, PreparedStatements* kept)
{
    if (!kept)
        return false;
    if (const auto* known = dynamic_cast<const NarrowText*>(kept->kept(narrow_text_kind, QString())))
        return known->utf8;
    const bool utf8 = probe_utf8(odbc, connection);
    kept->keep(narrow_text_kind, QString(), std::make_unique<NarrowText>(utf8));
    return utf8;
}

// The columns a lookup reads: its first `count`, each a character column (whose text is the
// same on either road); nullopt for any other.
std::optional<std::vector<Column>> lookup_columns(const std::vector<Described>& described, std::size_t count)
{
    std::vector<Column> columns(count);
    for (std::size_t c = 0; c < count; ++c) {
        switch (described[c].type) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
            columns[c].type = ColumnType::char_n;
            break;
        default:
            return std::nullopt;
        }
    }
    return columns;
}

// One execution of a statement on this road: its handle kept by the connection (or made for
// this call outside a statement of the transaction), its parameters bound, executed, its columns
// bound at the first execution; then fetched a block at a time. Whatever fails, a kept handle is
// let go with it and the next call prepares anew.
class BlockRun {
public:
    BlockRun(const QSqlDatabase& database, const QString& sql, const char* kind, SQLULEN block)
        : sql_(sql), kind_(kind), kept_(PreparedStatements::current())
    {
        if (!database.isValid() || !database.driver() || database.driverName() != QLatin1String("QODBC"))
            return;
        const QVariant handle = database.driver()->handle();
        if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
            return;
        connection_ = *static_cast<const SQLHDBC*>(handle.constData());
        odbc_ = odbc_calls();
        if (!connection_ || !odbc_)
            return;
        fetch_ = kept_ ? dynamic_cast<Fetch*>(kept_->kept(kind_, sql_)) : nullptr;
        if (fetch_)
            return;
        made_ = std::make_unique<Fetch>(*odbc_, connection_, block);
        const SQLHSTMT s = made_->statement.get();
        if (s == SQL_NULL_HSTMT ||
            !SQL_SUCCEEDED(odbc_->set_stmt_attr(s, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(block), 0)) ||
            !SQL_SUCCEEDED(odbc_->set_stmt_attr(s, SQL_ATTR_ROWS_FETCHED_PTR, &made_->fetched, 0)) ||
            !SQL_SUCCEEDED(odbc_->set_stmt_attr(s, SQL_ATTR_ROW_STATUS_PTR, made_->row_status.data(), 0)))
            return;
        if (kept_ && !SQL_SUCCEEDED(odbc_->prepare(s, wide(sql_), static_cast<SQLINTEGER>(sql_.size()))))
            return;
        fetch_ = made_.get();
    }
    BlockRun(const BlockRun&) = delete;
    BlockRun& operator=(const BlockRun&) = delete;

    bool usable() const { return fetch_ != nullptr; }
    PreparedStatements* kept() const { return kept_; }

    // Executes and binds the columns `bound_columns` gives for what the driver describes
    // (nullopt: not this road's). False: declined.
    bool execute(const std::vector<QVariant>& parameters,
                 const std::function<std::optional<std::vector<Column>>(const std::vector<Described>&)>& bound_columns,
                 std::size_t count)
    {
        const SQLHSTMT statement = fetch_->statement.get();
        if (!bind_parameters(*odbc_, statement, parameters, fetch_->parameters))
            return decline();
        const SQLHANDLE running = statement;
        cancellable_.emplace(odbc_canceller(QVariant(QMetaType::fromType<SQLHANDLE>(), &running)));
        const SQLRETURN executed =
            kept_ ? odbc_->execute(statement)
                  : odbc_->exec_direct(statement, wide(sql_), static_cast<SQLINTEGER>(sql_.size()));
        if (!SQL_SUCCEEDED(executed))
            return decline();
        if (!fetch_->bindings.empty())
            return true;
        SQLSMALLINT result_columns = 0;
        if (!SQL_SUCCEEDED(odbc_->num_result_cols(statement, &result_columns)) ||
            result_columns < static_cast<SQLSMALLINT>(count))
            return decline();
        const auto described = describe_columns(*odbc_, statement, count);
        if (!described)
            return decline();
        const auto columns = bound_columns(*described);
        if (!columns)
            return decline();
        if (!bind_columns(*odbc_, statement, *columns, *described, text_arrives_as_utf8(*odbc_, connection_, kept_),
                          fetch_->block, fetch_->bindings)) {
            fetch_->bindings.clear();
            return decline();
        }
        return true;
    }

    // The next block: false at the end, nullopt when declined.
    std::optional<bool> next_block()
    {
        const SQLRETURN r = odbc_->fetch(fetch_->statement.get());
        if (r == SQL_NO_DATA)
            return false;
        // A block that arrived is the database answering; after the limit nobody reads on.
        StatementThread::heard();
        if (!SQL_SUCCEEDED(r) || StatementThread::abandoned()) {
            decline();
            return std::nullopt;
        }
        return true;
    }
    const Fetch& fetch() const { return *fetch_; }

    // The cursor closed; the statement stays prepared with its buffers for the next time.
    void done()
    {
        odbc_->free_stmt(fetch_->statement.get(), SQL_CLOSE);
        if (made_ && kept_)
            kept_->keep(kind_, sql_, std::move(made_));
    }
    bool decline()
    {
        if (!made_ && kept_)
            kept_->forget(kind_, sql_);
        return false;
    }

private:
    static SQLWCHAR* wide(const QString& text)
    {
        return const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(text.utf16()));
    }

    const QString& sql_;
    const char* kind_;
    PreparedStatements* kept_;
    const OdbcCalls* odbc_ = nullptr;
    SQLHDBC connection_ = nullptr;
    Fetch* fetch_ = nullptr;
    std::unique_ptr<Fetch> made_;
    std::optional<StatementThread::Cancellable> cancellable_;
};

}  // namespace

std::optional<std::size_t> odbc_fetch(const QSqlDatabase& database, const QString& sql,
                                      const std::vector<QVariant>& parameters, const std::vector<Column>& columns,
                                      std::vector<Cell>& cells, TextBlock& texts)
{
    if (columns.empty())
        return std::nullopt;
    BlockRun run(database, sql, kept_kind, block_rows);
    if (!run.usable())
        return std::nullopt;
    const auto named = [&](const std::vector<Described>& described) -> std::optional<std::vector<Column>> {
        if (!result_columns_match(described, columns))
            return std::nullopt;  // Qt SQL's road reports the difference
        return columns;
    };
    if (!run.execute(parameters, named, columns.size()))
        return std::nullopt;

    const Fetch& fetch = run.fetch();
    const std::size_t first = cells.size();
    std::size_t rows = 0;
    for (;;) {
        const std::optional<bool> block = run.next_block();
        if (!block) {
            cells.resize(first);
            return std::nullopt;
        }
        if (!*block)
            break;
        // Room for the block by doubling: reserving just enough at every block would move every
        // cell read so far each time, quadratic in the rows.
        const std::size_t needed = cells.size() + fetch.fetched * columns.size();
        if (needed > cells.capacity())
            cells.reserve(std::max(needed, 2 * cells.capacity()));
        for (SQLULEN row = 0; row < fetch.fetched; ++row) {
            if (fetch.row_status[row] == SQL_ROW_ERROR) {
                cells.resize(first);
                run.decline();
                return std::nullopt;
            }
            for (std::size_t c = 0; c < columns.size(); ++c) {
                auto value = read_cell(fetch.bindings[c], row, columns[c], texts);
                if (!value) {
                    cells.resize(first);
                    run.decline();
                    return std::nullopt;
                }
                cells.push_back(std::move(*value));
            }
            ++rows;
        }
    }
    run.done();
    return rows;
}

std::optional<std::size_t> odbc_look_up(const QSqlDatabase& database, const QString& sql,
                                        const std::vector<QVariant>& parameters, std::size_t count,
                                        std::vector<QString>& values)
{
    PreparedStatements* const kept = PreparedStatements::current();
    if (count == 0 || (kept && kept->kept(lookup_declined_kind, sql)))
        return std::nullopt;
    BlockRun run(database, sql, lookup_kind, lookup_rows);
    if (!run.usable())
        return std::nullopt;
    bool other_columns = false;
    const auto characters = [&](const std::vector<Described>& described) {
        auto columns = lookup_columns(described, count);
        other_columns = !columns;
        return columns;
    };
    if (!run.execute(parameters, characters, count)) {
        // Columns of another type are read by Qt SQL, as they always are, without asking here again.
        if (other_columns && kept)
            kept->keep(lookup_declined_kind, sql, std::make_unique<Declined>());
        return std::nullopt;
    }
    const std::optional<bool> block = run.next_block();
    if (!block)
        return std::nullopt;
    const Fetch& fetch = run.fetch();
    const std::size_t rows = *block ? fetch.fetched : 0;
    std::vector<QString> read;
    if (rows == 1) {
        if (fetch.row_status[0] == SQL_ROW_ERROR)
            return run.decline(), std::nullopt;
        TextBlock texts;
        const Column text_column{};
        for (std::size_t c = 0; c < count; ++c) {
            const auto value = read_cell(fetch.bindings[c], 0, text_column, texts);
            if (!value)
                return run.decline(), std::nullopt;
            if (is_null(*value)) {
                read.push_back(QString());
                continue;
            }
            QString text = std::get<CellText>(*value).view().toString();
            if (text.isNull())
                text = QLatin1String("");  // empty, not NULL
            read.push_back(std::move(text));
        }
    }
    run.done();
    values = std::move(read);
    return rows;
}

}  // namespace platform::dataview
