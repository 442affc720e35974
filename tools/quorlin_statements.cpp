// quorlin-statements: prints every statement text the program runs, per dialect, as JSON:
//   {"statements": [{"name": "...", "oracle": "...", "postgresql": "...", "sqlite": "...",
//                    "unrecognised": "..."}, ...]}
// "unrecognised" is the text a database the program does not recognise gets.
#include "views/statements.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

QString text_of(const platform::Sql& sql, platform::Dialect dialect)
{
    const std::string_view text = sql.text_for(dialect);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

int main()
{
    using platform::Dialect;
    QJsonArray statements;
    for (const views::named_statement& s : views::every_statement()) {
        statements.append(QJsonObject{
            {QStringLiteral("name"), QString::fromUtf8(s.name.data(), static_cast<qsizetype>(s.name.size()))},
            {QStringLiteral("oracle"), text_of(s.sql, Dialect::oracle)},
            {QStringLiteral("postgresql"), text_of(s.sql, Dialect::postgresql)},
            {QStringLiteral("sqlite"), text_of(s.sql, Dialect::sqlite)},
            {QStringLiteral("unrecognised"), text_of(s.sql, Dialect::unknown)},
        });
    }
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("statements"), statements}}).toJson();
    return std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout) ==
                   static_cast<std::size_t>(json.size())
               ? 0
               : 1;
}
