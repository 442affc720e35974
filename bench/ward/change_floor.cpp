/*
 * Measures the least a patient change can cost at the database. change_arguments and
 * current_document read over the shared sqlca, so it must be connected when they are called, and
 * they run outside any timing. PreparedChange works through its own client process instead: start
 * prepares the statements there once, and run then executes them with arguments gathered earlier
 * and adds up the times.
 */
#include "change_floor.h"

#include "globals/mr.h"
#include "platform/core/gbk.h"
#include "platform/core/whole_number.h"
#include "recordpath/f_get_remote_file_name.h"
#include "views/catalogue.h"
#include "views/d_browse_mr.h"
#include "views/d_pat_info.h"

#include <initializer_list>
#include <utility>

using platform::Text;

namespace ward_bench {

ChangeArguments change_arguments(const platform::dataview::Store& list, long row)
{
    // A bed number that is null or not whole becomes 0, while v_id keeps its null.
    ChangeArguments a{list.getitemstring(row, "p_id"), list.getitemstring(row, "dept_code"),
                      list.getitemnumber(row, "v_id"),
                      platform::whole_number<long long>(list.getitemnumber(row, "bed_no")).value_or(0), Text("")};
    // Read into a local and copied only on code 0, so a failed lookup leaves a.ward as empty text.
    Text ward;
    if (sqlca.select_into(views::wards_of_department_statement, {a.dept}, {&ward}) == 0)
        a.ward = ward;
    return a;
}

QString current_document(const ChangeArguments& a)
{
    platform::dataview::Store records(views::d_browse_mr());
    const auto v_id = platform::whole_number<long long>(a.v_id);
    // Zero rows and a negative result both end here with an empty name.
    if (records.retrieve(sqlca, {a.p_id, v_id ? platform::SqlArg(*v_id) : platform::SqlArg(Text::null())}) < 1)
        return {};
    // Rows count from 1, so the row count is also the last row's number.
    const long last = records.rowcount();
    const Text name = f_get_remote_file_name(records.getitemstring(last, "patient_id"),
                                             static_cast<short>(records.getitemnumber(last, "visit_id").value_or(0)),
                                             static_cast<short>(records.getitemnumber(last, "file_no").value_or(0)));
    return platform::to_qstring(name);
}

bool PreparedChange::start(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                           platform::Dialect dialect)
{
    auto sql = [dialect](const platform::Sql& q) {
        const std::string_view t = q.text_for(dialect);
        return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    };
    // The chain stops at the first failure, leaving ready false. Names and the number of type
    // letters must match what run passes: "tii" goes with three arguments.
    ready = client.start(program, arguments, env) &&
            client.prepare(QStringLiteral("ward"), QStringLiteral("t"), sql(views::wards_of_department_statement)) &&
            client.prepare(QStringLiteral("records"), QStringLiteral("ti"), sql(views::d_browse_mr().query)) &&
            client.prepare(QStringLiteral("details"), QStringLiteral("ti"), sql(views::d_pat_info().query)) &&
            client.prepare(QStringLiteral("location"), QStringLiteral("tii"), sql(views::record_location_statement));
    return ready;
}

std::optional<double> PreparedChange::run(const ChangeArguments& a)
{
    if (!ready)
        return std::nullopt;
    const QString p_id = a.p_id.is_null() ? QString() : platform::to_qstring(a.p_id);
    const auto whole_v_id = platform::whole_number<long long>(a.v_id);
    const QString v_id = whole_v_id ? QString::number(*whole_v_id) : QString();
    double sum = 0;
    // "details" takes the ward looked up beforehand, not the result of "ward" here.
    for (const auto& [name, arguments] : std::initializer_list<std::pair<QString, QStringList>>{
             {QStringLiteral("ward"), {platform::to_qstring(a.dept)}},
             {QStringLiteral("records"), {p_id, v_id}},
             {QStringLiteral("details"), {platform::to_qstring(a.ward), QString::number(a.bed)}},
             {QStringLiteral("location"), {p_id, v_id, QStringLiteral("1")}}}) {
        const auto ms = client.run(name, arguments);
        // A partial sum is dropped: after 0.4 and 1.1 ms, a failing third statement gives no
        // value, not 1.5.
        if (!ms)
            return std::nullopt;
        sum += *ms;
    }
    return sum;
}

}  // namespace ward_bench
