#include "platform/core/odbc_connect_string.h"

#include "platform/core/gbk.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace platform {

namespace {

std::string lower_ascii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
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
    const bool plain = std::none_of(value.begin(), value.end(), [](QChar c) { return special.contains(c); }) &&
                       value.trimmed() == value;
    return plain ? value : odbc_braced(value);
}

bool contains_ci(const QString& haystack, QLatin1String needle)
{
    return haystack.contains(needle, Qt::CaseInsensitive);
}

bool given(const Text& value)
{
    return !value.is_null() && !value.is_empty();
}

// The value of ConnectString='…' in a DBParm; empty when absent.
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

}  // namespace

QString odbc_connect_string(const ConnectionProfile& profile, const Text& password)
{
    QString connect = to_qstring(Text(connect_string_of(profile.DBParm.bytes())));
    if (connect.isEmpty())
        connect = QStringLiteral("DSN=") + to_qstring(profile.Database);
    while (connect.endsWith(QLatin1Char(';')))
        connect.chop(1);
    // The typed credentials come last, where psqlodbc prefers them to any in the ini's string.
    if (given(profile.LogID))
        connect += QStringLiteral(";UID=") + odbc_user(to_qstring(profile.LogID));
    if (given(password))
        connect += QStringLiteral(";PWD=") + odbc_braced(to_qstring(password));
    const bool qt_keeps_it = contains_ci(connect, QLatin1String("DRIVER=")) ||
                             contains_ci(connect, QLatin1String("SERVER=")) ||
                             contains_ci(connect, QLatin1String(".dsn"));
    if (!qt_keeps_it && connect.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive))
        connect.remove(0, 4);
    return connect;
}

}  // namespace platform
