/*
 * Builds the SQL script of an invented hospital as one string; it never connects to a database.
 * hospital_sql fills a Tables object from one of two fixed seeds, lets generated departments top
 * it up to the wanted number of beds, then prints the tables as INSERTs inside one transaction.
 * The seed must come first, because the generator starts counting from the beds already there.
 * Values become SQL text before a Table stores them. Dates are worked out backwards from the given
 * load time through a plain count of seconds, and local_now is the only function that reads the
 * clock.
 */
#include "hospital/seed/hospital_seed.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

namespace seed {

namespace {

using namespace std::chrono;

// Seconds since 1970-01-01 00:00 on the wall clock, with 86400 to every day. No time zone or
// daylight saving takes part, so adding 1440 minutes always lands on the same time the next day.
// Dates before 1970 give negative numbers.
long long to_seconds(const DateTime& t)
{
    const sys_days days =
        year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)}, day{static_cast<unsigned>(t.day)}};
    return static_cast<long long>(days.time_since_epoch().count()) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

DateTime from_seconds(long long s)
{
    long long d = s / 86400;
    long long rest = s % 86400;
    // Division rounds towards zero, so times before 1970 need a borrowed day. For s = -1, d is 0
    // and rest is -1; the borrow makes them -1 and 86399, which is 1969-12-31 23:59:59. Generated
    // birth dates reach back this far.
    if (rest < 0) {
        rest += 86400;
        --d;
    }
    const year_month_day ymd{sys_days{days{d}}};
    DateTime t;
    t.year = static_cast<int>(ymd.year());
    t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest % 3600 / 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

// The month must be 1 to 12; the calendar type takes care of leap years.
int days_in_month(int y, int m)
{
    return static_cast<int>(
        static_cast<unsigned>(year_month_day_last{year{y} / month{static_cast<unsigned>(m)} / last}.day()));
}

// Moves by calendar months and keeps the time of day. A day the target month lacks is cut to its
// last one.
DateTime add_months(DateTime t, int months)
{
    // Months counted from year 0, with January as 0, so that borrowing across years needs no
    // special case. 2024-03-31 minus one month: 24288 + 2 - 1 = 24289, which is year 2024 and
    // remainder 1, so February, and day 31 becomes 29.
    int index = t.year * 12 + (t.month - 1) + months;
    t.year = index / 12;
    t.month = index % 12 + 1;
    t.day = std::min(t.day, days_in_month(t.year, t.month));
    return t;
}

DateTime plus_minutes(const DateTime& t, long long minutes)
{
    return from_seconds(to_seconds(t) + minutes * 60);
}

DateTime midnight(DateTime t)
{
    t.hour = t.minute = t.second = 0;
    return t;
}

// SQL literals.
struct Value {
    // Finished SQL text, already quoted where quotes are needed. A bare string does not convert to
    // Value implicitly, which steers callers to the helpers below.
    std::string sql;
};

Value null_value()
{
    return {"NULL"};
}

// Quotes a text as an SQL string. A single quote inside is doubled, so O'Neil becomes 'O''Neil';
// backslashes stay as they are, which standard SQL strings take literally, as the Windows paths
// here need.
Value str(std::string_view s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
    return {out};
}

Value num(long long n)
{
    return {std::to_string(n)};
}

// Takes whole cents, so no floating-point rounding gets into the amounts: 321050 gives 3210.50.
// The %02 keeps the zero in 1205 cents, 12.05.
Value money(long long cents)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld.%02lld", cents / 100, cents % 100);
    return {buffer};
}

Value when(const DateTime& t)
{
    return str(format(t));
}

// An absent time becomes the SQL word NULL without quotes, not a text.
Value maybe(const std::optional<DateTime>& t)
{
    return t ? when(*t) : null_value();
}

// Multi-row INSERTs, a few hundred rows per statement.
class Table {
public:
    Table(std::string name, std::string columns) : name_(std::move(name)), columns_(std::move(columns)) {}
    // Joins the values into one parenthesised tuple. Neither their number nor their order is
    // checked against columns_, so each caller must follow the column list given in Tables.
    void row(std::initializer_list<Value> values)
    {
        std::string r = "(";
        bool first = true;
        for (const Value& v : values) {
            if (!first)
                r += ", ";
            r += v.sql;
            first = false;
        }
        r += ")";
        rows_.push_back(std::move(r));
    }
    // Appends to out, and writes nothing at all for a table without rows, since an INSERT with no
    // tuples would be a syntax error. With 1000 rows it makes three statements, of 400, 400 and
    // 200.
    void write(std::string& out) const
    {
        constexpr std::size_t batch = 400;
        for (std::size_t start = 0; start < rows_.size(); start += batch) {
            out += "INSERT INTO " + name_ + " (" + columns_ + ") VALUES\n";
            for (std::size_t i = start; i < rows_.size() && i < start + batch; ++i) {
                out += "  " + rows_[i];
                // The last row of a batch or of the table closes the statement with a semicolon;
                // the others take a comma.
                out += (i + 1 < rows_.size() && i + 1 < start + batch) ? ",\n" : ";\n";
            }
        }
    }
    std::size_t size() const { return rows_.size(); }

private:
    std::string name_, columns_;
    std::vector<std::string> rows_;
};

// The column lists here fix the order of values in every row call. Adding or moving a column means
// changing those calls as well.
struct Tables {
    Table dept_dict{"dept_dict", "dept_code, dept_name"};
    Table dept_vs_ward{"dept_vs_ward", "dept_code, ward_code"};
    Table bed_rec{"bed_rec", "ward_code, bed_no, dept_code, bed_class"};
    Table master{"pat_master_index",
                 "patient_id, name, sex, date_of_birth, inp_no, charge_type, mailing_address, next_of_kin, "
                 "unit_in_contract, identity, phone_number_home"};
    Table in_hospital{"pats_in_hospital",
                      "patient_id, visit_id, ward_code, bed_no, admission_date_time, adm_ward_date_time, "
                      "doctor_in_charge, patient_condition, nursing_class, diagnosis, prepayments, total_charges, "
                      "total_costs"};
    Table mr_index{"mr_index", "patient_id, visit_id, access_path, mr_status"};
    Table mr_file_index{"mr_file_index",
                        "patient_id, visit_id, file_no, topic, file_name, creator_id, create_date_time"};
    Table users{"users", "db_user, user_name, user_id, user_dept"};
    Table work_path{"mr_work_path", "mr_path, templet_path, file_user, file_pwd, ip_addr"};
    Table hospital{"hospital_config", "hospital"};
};

struct Stay {
    std::string patient_id;
    int visit_id;
    std::string ward;
    int bed;
    // Without a value these two are written as NULL, as are condition and nursing.
    std::optional<DateTime> admitted, on_ward;
    std::string doctor;
    std::optional<std::string> condition, nursing;
    std::string diagnosis;
    // Both in cents, the unit money expects.
    long long prepayments, charges;
};

void add_stay(Tables& t, const Stay& s)
{
    const auto opt = [](const std::optional<std::string>& v) { return v ? str(*v) : null_value(); };
    // The charges appear twice on purpose of the column list: the last two columns, total_charges
    // and total_costs, get the same amount.
    t.in_hospital.row({str(s.patient_id), num(s.visit_id), str(s.ward), num(s.bed), maybe(s.admitted), maybe(s.on_ward),
                       str(s.doctor), opt(s.condition), opt(s.nursing), str(s.diagnosis), money(s.prepayments),
                       money(s.charges), money(s.charges)});
}

// Its callers fill in what differs between patients; work unit, identity and phone number are the
// same constants for everyone.
void add_master(Tables& t, std::string_view id, std::string_view name, std::string_view sex, const DateTime& born,
                std::string_view inp_no, std::string_view charge_type, std::string_view address, std::string_view kin)
{
    t.master.row({str(id), str(name), str(sex), when(born), str(inp_no), str(charge_type), str(address), str(kin),
                  str("市第一机床厂"), str("职工"), str("13800138000")});
}

// The file name follows from the number, so file 3 is 3.doc. A creator of nullopt is stored as
// NULL, and any given login is stored without checking that users has it.
void add_file(Tables& t, std::string_view id, int visit, int file_no, std::string_view topic,
              std::optional<std::string_view> creator, const DateTime& created)
{
    t.mr_file_index.row({str(id), num(visit), num(file_no), str(topic), str(std::to_string(file_no) + ".doc"),
                         creator ? str(*creator) : null_value(), when(created)});
}

// The fixed cases; see tests/support/test_database.h.
void small_seed(Tables& t, const DateTime& now)
{
    // Takes fractions of a day: 0.5 is 43200 seconds back. The cast drops any part of a second.
    const auto days_ago = [&](double d) { return from_seconds(to_seconds(now) - static_cast<long long>(d * 86400)); };

    t.dept_dict.row({str("12"), str("心血管内科")});
    t.dept_dict.row({str("23"), str("普通外科")});
    t.dept_dict.row({str("35"), str("儿科")});
    // Department 40 gets neither a ward nor a bed below.
    t.dept_dict.row({str("40"), str("眼科")});
    t.dept_vs_ward.row({str("12"), str("1201")});
    // A second ward for department 12, so a lookup by this department finds two rows.
    t.dept_vs_ward.row({str("12"), str("1202")});
    t.dept_vs_ward.row({str("23"), str("2301")});
    t.dept_vs_ward.row({str("35"), str("3501")});

    struct Ward {
        const char* ward;
        const char* dept;
        int beds;
    };
    // Eighteen beds in all. Ward 8801 has a bed, but its department 88 is in neither dept_dict nor
    // dept_vs_ward.
    for (const Ward& w : {Ward{"1201", "12", 6}, Ward{"1202", "12", 3}, Ward{"2301", "23", 4}, Ward{"3501", "35", 4},
                          Ward{"8801", "88", 1}})
        for (int bed = 1; bed <= w.beds; ++bed)
            t.bed_rec.row({str(w.ward), num(bed), str(w.dept), str(bed % 2 ? "01" : "02")});

    t.users.row({str("DOCTOR1"), str("王建国"), str("1001"), str("12")});
    t.users.row({str("DOCTOR2"), str("李明"), str("1002"), str("12")});
    t.users.row({str("NURSE1"), str("张丽"), str("2001"), str("35")});
    t.users.row({str("SURGEON1"), str("孙立"), str("3001"), str("23")});

    t.work_path.row({str("D:\\MRDATA"), str("D:\\TEMPLET\\"), str("mrfile"), str("mrfile"), str("127.0.0.1")});
    t.hospital.row({str("市第一人民医院")});

    // Ward 1201.
    add_master(t, "12345678", "张伟", "男", born_months_ago(now, 360), "100001", "医保", "北京市东城区和平里一号",
               "张强");
    add_stay(t, {"12345678", 3, "1201", 1, days_ago(10), days_ago(9.9), "王建国", "1", "1", "冠状动脉粥样硬化性心脏病",
                 500000, 321050});
    // Visit 2 has an index row and a document but no row in pats_in_hospital, where this patient
    // has visit 3 only.
    t.mr_index.row({str("12345678"), num(2), str("D:\\MRDATA"), str("2")});
    t.mr_index.row({str("12345678"), num(3), str("D:\\MRDATA"), str("1")});
    add_file(t, "12345678", 2, 1, "入院记录", "DOCTOR1", days_ago(400));
    // Inserted out of file_no order: lists come in database order.
    add_file(t, "12345678", 3, 2, "首次病程记录", "DOCTOR1", days_ago(9.8));
    add_file(t, "12345678", 3, 1, "入院记录", "DOCTOR2", days_ago(9.9));
    // Written with a NULL creator.
    add_file(t, "12345678", 3, 3, "病程记录", std::nullopt, days_ago(8));
    add_file(t, "12345678", 3, 4, "会诊记录", "", days_ago(7));
    // No row in users has the login GONE01, so this creator cannot be resolved to a name.
    add_file(t, "12345678", 3, 5, "术前小结", "GONE01", days_ago(6));

    add_master(t, "42", "李娜", "女", born_months_ago(now, 540), "100042", "自费", "北京市西城区复兴门外大街", "王刚");
    add_stay(t, {"42", 1, "1201", 2, days_ago(3), days_ago(3), "李明", "2", "2", "高血压病3级", 300000, 98000});
    // This path ends in a backslash while patient 12345678's does not; code that joins a file name
    // to it meets both forms.
    t.mr_index.row({str("42"), num(1), str("D:\\MRDATA\\"), str("1")});
    add_file(t, "42", 1, 1, "入院记录", "DOCTOR2", days_ago(3));

    // Bed 4: no master row.
    add_stay(t, {"P0000004", 1, "1201", 4, days_ago(2), days_ago(2), "王建国", "3", "3", "心律失常", 100000, 20000});
    t.mr_index.row({str("P0000004"), num(1), str("D:\\MRDATA"), str("1")});
    add_file(t, "P0000004", 1, 1, "入院记录", "DOCTOR1", days_ago(2));

    // Bed 5: documents but no mr_index row; not yet on the ward, no condition.
    add_master(t, "20230005", "赵六", "男", born_months_ago(now, 780), "100005", "医保", "北京市朝阳区建国路", "赵五");
    add_stay(t, {"20230005", 1, "1201", 5, days_ago(1), std::nullopt, "王建国", std::nullopt, "2", "心力衰竭", 200000,
                 5000});
    add_file(t, "20230005", 1, 1, "入院记录", "DOCTOR1", days_ago(1));
    add_file(t, "20230005", 1, 2, "首次病程记录", "DOCTOR2", days_ago(0.9));

    // Ward 1202.
    add_master(t, "123", "王芳", "女", born_months_ago(now, 336), "100123", "自费", "北京市海淀区中关村大街", "王强");
    add_stay(t, {"123", 2, "1202", 1, days_ago(5), days_ago(5), "李明", "3", "2", "病毒性心肌炎", 400000, 150075});
    // The same folder spelled with forward slashes.
    t.mr_index.row({str("123"), num(2), str("D:/MRDATA/"), str("1")});
    add_file(t, "123", 2, 1, "入院记录", "DOCTOR2", days_ago(5));

    add_master(t, "5", "钱七", "男", born_months_ago(now, 600), "100055", "医保", "北京市丰台区", "钱八");
    add_stay(t, {"5", 1, "1202", 3, days_ago(4), days_ago(4), "李明", "3", "3", "房颤", 100000, 10000});
    t.mr_index.row({str("5"), num(1), str(""), str("1")});
    add_file(t, "5", 1, 1, "入院记录", "DOCTOR2", days_ago(4));

    // Ward 2301.
    add_master(t, "23000001", "孙强", "男", born_months_ago(now, 600.5), "200001", "医保", "北京市通州区", "孙红");
    add_stay(t, {"23000001", 1, "2301", 1, days_ago(6), days_ago(6), "孙立", "2", "1", "急性阑尾炎", 600000, 452300});
    t.mr_index.row({str("23000001"), num(1), str("E:\\MR\\SURGERY"), str("1")});
    add_file(t, "23000001", 1, 1, "入院记录", "SURGEON1", days_ago(6));
    add_file(t, "23000001", 1, 2, "手术记录", "SURGEON1", days_ago(5));

    add_master(t, "2300000123", "周杰", "男", born_months_ago(now, 480), "200123", "自费", "北京市大兴区", "周母");
    add_stay(t, {"2300000123", 4, "2301", 3, days_ago(2), days_ago(2), "孙立", "3", "2", "腹股沟疝", 300000, 120000});
    t.mr_index.row({str("2300000123"), num(4), str("E:\\MR\\SURGERY\\"), str("1")});
    add_file(t, "2300000123", 4, 1, "入院记录", "SURGEON1", days_ago(2));

    // Ward 3501: the ages of the age display.
    add_master(t, "35000001", "刘洋洋", "男", born_months_ago(now, 38.5), "300001", "医保", "北京市昌平区", "刘大");
    add_stay(t, {"35000001", 1, "3501", 1, days_ago(3), days_ago(3), "张丽", "2", "0", "支气管肺炎", 200000, 80000});
    t.mr_index.row({str("35000001"), num(1), str("D:\\MRDATA"), str("1")});
    add_file(t, "35000001", 1, 1, "入院记录", "NURSE1", days_ago(3));

    // This patient and the two after have a stay but no mr_index row and no documents.
    add_master(t, "35000002", "陈宝宝", "女", born_months_ago(now, 0.4), "300002", "医保", "北京市顺义区", "陈父");
    add_stay(t, {"35000002", 1, "3501", 2, days_ago(2), days_ago(2), "张丽", "3", "1", "新生儿黄疸", 100000, 30000});

    add_master(t, "35000003", "吴一一", "女", born_months_ago(now, 12), "300003", "自费", "北京市房山区", "吴父");
    add_stay(t, {"35000003", 1, "3501", 3, days_ago(1), days_ago(1), "张丽", "3", "2", "腹泻", 100000, 12000});

    // Twenty minutes since admission and ten on the ward, set directly from now because days_ago
    // counts in days.
    add_master(t, "35000004", "郑小宝", "男", newborn_birth(now), "300004", "医保", "北京市密云区", "郑母");
    add_stay(t, {"35000004", 1, "3501", 4, plus_minutes(now, -20), plus_minutes(now, -10), "张丽", "3", "0", "早产儿",
                 50000, 1000});
}

// The demo hospital: four departments of one ward each, beds with and without patients, visits
// with several documents and one patient admitted today whose documents are not written yet.
struct DemoStay {
    const char* ward;
    int bed;
    const char* id;
    const char* name;
    const char* sex;
    // In months because born_months_ago takes them: 62 * 12 is a whole number and gives a birth at
    // midnight, while 38.5 and 0.4 go through its search.
    double age_months;
    int visit;
    // Days since admission; 0.2 is 4 hours 48 minutes.
    double days_in;
    const char* doctor_login;
    const char* doctor;
    const char* condition;
    const char* nursing;
    const char* diagnosis;
    // Only a view: the array behind it lives as long as the stays array in demo_seed, so a copy of
    // a DemoStay must not outlive that array.
    std::initializer_list<const char*> topics;
};

void demo_seed(Tables& t, const DateTime& now)
{
    const auto days_ago = [&](double d) { return from_seconds(to_seconds(now) - static_cast<long long>(d * 86400)); };

    struct Ward {
        const char* dept;
        const char* dept_name;
        const char* ward;
        int beds;
    };
    // Twenty-two beds, of which the stays below fill fourteen. Odd bed numbers get class 01 and
    // even ones 02.
    for (const Ward& w : {Ward{"12", "心血管内科", "1201", 8}, Ward{"23", "普通外科", "2301", 6},
                          Ward{"35", "儿科", "3501", 4}, Ward{"41", "神经内科", "4101", 4}}) {
        t.dept_dict.row({str(w.dept), str(w.dept_name)});
        t.dept_vs_ward.row({str(w.dept), str(w.ward)});
        for (int bed = 1; bed <= w.beds; ++bed)
            t.bed_rec.row({str(w.ward), num(bed), str(w.dept), str(bed % 2 ? "01" : "02")});
    }

    t.users.row({str("DOCTOR1"), str("王建国"), str("1001"), str("12")});
    t.users.row({str("DOCTOR2"), str("李明"), str("1002"), str("12")});
    t.users.row({str("SURGEON1"), str("孙立"), str("3001"), str("23")});
    t.users.row({str("NURSE1"), str("张丽"), str("2001"), str("35")});
    t.users.row({str("DOCTOR3"), str("黄华"), str("4001"), str("41")});
    t.work_path.row({str("D:\\MRDATA"), str("D:\\TEMPLET\\"), str("mrfile"), str("mrfile"), str("127.0.0.1")});
    t.hospital.row({str("市第一人民医院")});

    const DemoStay stays[] = {
        {"1201",
         1,
         "12345678",
         "张伟",
         "男",
         62 * 12,
         3,
         10,
         "DOCTOR1",
         "王建国",
         "1",
         "1",
         "冠状动脉粥样硬化性心脏病",
         {"入院记录", "首次病程记录", "病程记录", "会诊记录"}},
        {"1201",
         2,
         "20231002",
         "李秀英",
         "女",
         71 * 12,
         1,
         4,
         "DOCTOR2",
         "李明",
         "2",
         "2",
         "高血压病3级",
         {"入院记录", "首次病程记录", "病程记录"}},
        {"1201",
         4,
         "20231004",
         "刘洋",
         "男",
         45 * 12,
         2,
         6,
         "DOCTOR1",
         "王建国",
         "3",
         "2",
         "心律失常",
         {"入院记录", "首次病程记录"}},
        {"1201", 5, "20231005", "陈静", "女", 58 * 12, 1, 0.2, "DOCTOR2", "李明", "3", "3", "病毒性心肌炎", {}},
        {"1201",
         6,
         "20231006",
         "赵国庆",
         "男",
         66 * 12,
         4,
         12,
         "DOCTOR1",
         "王建国",
         "2",
         "1",
         "心力衰竭",
         {"入院记录", "首次病程记录", "病程记录", "会诊记录", "病程记录"}},
        {"1201",
         8,
         "20231008",
         "杨玉兰",
         "女",
         80 * 12,
         2,
         8,
         "DOCTOR2",
         "李明",
         "3",
         "2",
         "心房颤动",
         {"入院记录", "病程记录"}},
        {"2301",
         1,
         "23000001",
         "孙强",
         "男",
         50 * 12,
         1,
         6,
         "SURGEON1",
         "孙立",
         "2",
         "1",
         "急性阑尾炎",
         {"入院记录", "术前小结", "手术记录", "病程记录"}},
        {"2301",
         3,
         "2300000123",
         "周杰",
         "男",
         40 * 12,
         4,
         2,
         "SURGEON1",
         "孙立",
         "3",
         "2",
         "腹股沟疝",
         {"入院记录", "术前小结"}},
        {"2301",
         4,
         "23000004",
         "吴敏",
         "女",
         35 * 12,
         1,
         3,
         "SURGEON1",
         "孙立",
         "3",
         "2",
         "胆囊结石",
         {"入院记录", "首次病程记录", "手术记录"}},
        {"3501",
         1,
         "35000001",
         "刘洋洋",
         "男",
         38.5,
         1,
         3,
         "NURSE1",
         "张丽",
         "2",
         "0",
         "支气管肺炎",
         {"入院记录", "首次病程记录"}},
        {"3501", 2, "35000002", "陈宝宝", "女", 0.4, 1, 2, "NURSE1", "张丽", "3", "1", "新生儿黄疸", {"入院记录"}},
        {"3501", 4, "35000003", "吴一一", "女", 12, 1, 1, "NURSE1", "张丽", "3", "2", "腹泻", {"入院记录", "病程记录"}},
        {"4101",
         1,
         "41000001",
         "黄磊",
         "男",
         68 * 12,
         1,
         5,
         "DOCTOR3",
         "黄华",
         "2",
         "1",
         "脑梗死",
         {"入院记录", "首次病程记录", "病程记录"}},
        {"4101",
         3,
         "41000003",
         "林平",
         "女",
         55 * 12,
         2,
         2,
         "DOCTOR3",
         "黄华",
         "3",
         "3",
         "偏头痛",
         {"入院记录", "病程记录"}},
    };
    // Counts up in the order of stays, from 500001 to 500014, so inserting a stay shifts the
    // numbers of those after it.
    int inp_no = 500001;
    for (const DemoStay& s : stays) {
        add_master(t, s.id, s.name, s.sex, born_months_ago(now, s.age_months), std::to_string(inp_no++), "医保",
                   "北京市东城区", "家属");
        const DateTime admitted = days_ago(s.days_in);
        add_stay(t, {s.id, s.visit, s.ward, s.bed, admitted, plus_minutes(admitted, 30), s.doctor,
                     std::string(s.condition), std::string(s.nursing), s.diagnosis, 300000, 120000});
        // Written even for a stay with no topics, so the patient in bed 5 has an index row but no
        // files.
        t.mr_index.row({str(s.id), num(s.visit), str("D:\\MRDATA"), str("1")});
        int file_no = 0;
        // Files are numbered from 1 and dated two hours apart after admission: the third is
        // created six hours in.
        for (const char* topic : s.topics) {
            ++file_no;
            add_file(t, s.id, s.visit, file_no, topic, std::string_view(s.doctor_login),
                     plus_minutes(admitted, 120LL * file_no));
        }
    }
}

// A deterministic generator for the larger hospitals.
class Random {
public:
    // Returns a number from 0 to bound - 1; bound must not be 0. Each call advances the state, so
    // adding, removing or moving one changes everything drawn after it.
    unsigned next(unsigned bound)
    {
        // A linear congruential step that relies on unsigned arithmetic wrapping at 64 bits.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // Uses the upper 31 bits, because the low bits of such a generator repeat after short
        // periods.
        return static_cast<unsigned>((state_ >> 33) % bound);
    }

private:
    // A fixed start, so each run draws the same sequence.
    std::uint64_t state_ = 20240601;
};

constexpr std::string_view department_names[] = {
    "呼吸内科", "消化内科", "神经内科", "内分泌科", "肾内科",   "血液科",   "风湿免疫科", "肿瘤科",
    "骨科",     "神经外科", "胸外科",   "泌尿外科", "心脏外科", "烧伤科",   "妇科",       "产科",
    "耳鼻喉科", "口腔科",   "皮肤科",   "中医科",   "康复科",   "老年病科", "感染科",     "重症医学科",
};
constexpr std::string_view surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                         "徐", "孙", "马", "朱", "胡", "郭", "何", "林", "高", "罗"};
constexpr std::string_view given[] = {"伟", "芳", "娜", "敏", "静", "丽",   "强", "磊", "军",   "洋",   "勇",   "艳",
                                      "杰", "娟", "涛", "明", "超", "秀英", "华", "平", "建华", "国庆", "玉兰", "桂英"};
constexpr std::string_view diagnoses[] = {
    "肺炎", "慢性阻塞性肺疾病", "2型糖尿病", "脑梗死", "胃溃疡",       "慢性肾功能不全",
    "骨折", "胆囊结石",         "肺癌",      "贫血",   "类风湿关节炎", "白内障"};
constexpr std::string_view topics[] = {"入院记录", "首次病程记录", "病程记录", "手术记录", "会诊记录", "出院小结"};

// Adds departments until the hospital has beds_wanted beds, counting those of the seed. From the
// small seed's 18 beds to 100, department 100 gets a full ward of 80 and department 101 only the
// last 2.
void generated_departments(Tables& t, const DateTime& now, int beds_wanted)
{
    Random random;
    int beds = static_cast<int>(t.bed_rec.size());
    // Eight-digit numbers from here up, which neither seed uses for its patients.
    int next_patient = 60000001;
    for (int d = 0; beds < beds_wanted; ++d) {
        const std::string dept = std::to_string(100 + d);  // clear of the small seed's codes
        std::string name(department_names[d % std::size(department_names)]);
        // The 24 names start over with a number behind them: d = 24 gives 呼吸内科2, and d = 48 gives
        // 呼吸内科3.
        if (d >= static_cast<int>(std::size(department_names)))
            name += std::to_string(d / std::size(department_names) + 1);
        t.dept_dict.row({str(dept), str(name)});

        const std::string doctor_login = "DR" + dept;
        const std::string doctor =
            std::string(surnames[random.next(std::size(surnames))]) + std::string(given[random.next(std::size(given))]);
        t.users.row({str(doctor_login), str(doctor), str("5" + dept), str(dept)});

        // Most departments run one ward of 80 beds, as a ward's singleton lookups expect; every
        // eighth runs two of 40, the case in which those lookups find several rows.
        const int wards = d % 8 == 7 ? 2 : 1;
        for (int w = 1; w <= wards && beds < beds_wanted; ++w) {
            // Department 107, the first with two wards, gets 10701 and 10702.
            const std::string ward = dept + "0" + std::to_string(w);
            t.dept_vs_ward.row({str(dept), str(ward)});
            // beds goes up with every bed, taken or not, and ends the loop within a ward once the
            // target is met.
            for (int bed = 1; bed <= 80 / wards && beds < beds_wanted; ++bed, ++beds) {
                t.bed_rec.row({str(ward), num(bed), str(dept), str(bed % 2 ? "01" : "02")});
                // Draws of 85 to 99 leave the bed empty, so about 85 in 100 are occupied.
                if (random.next(100) >= 85)
                    continue;
                const std::string id = std::to_string(next_patient++);
                const int visit = 1 + static_cast<int>(random.next(5));
                const std::string patient = std::string(surnames[random.next(std::size(surnames))]) +
                                            std::string(given[random.next(std::size(given))]);
                // From 1 to 32850 days before now. The cast to a signed type comes before the
                // minus; negating the unsigned draw would wrap to a huge positive number.
                const DateTime born = plus_minutes(now, -static_cast<long long>(random.next(90 * 365)) * 1440 - 1440);
                // The admission number is the patient number without its first two digits:
                // 60000001 gives 000001.
                add_master(t, id, patient, random.next(2) ? "男" : "女", midnight(born), id.substr(2),
                           random.next(2) ? "医保" : "自费", "北京市", "家属");
                // Between one minute and 30 days ago.
                const DateTime admitted = plus_minutes(now, -static_cast<long long>(1 + random.next(60 * 24 * 30)));
                // Condition is drawn from 1 to 3 and nursing class from 0 to 3. In cents,
                // prepayments come to 1000.00 up to 9990.00 and charges to 0.00 up to 999999.00.
                // The braces evaluate these draws from left to right.
                add_stay(t, {id, visit, ward, bed, admitted, plus_minutes(admitted, 60), doctor,
                             std::to_string(1 + random.next(3)), std::to_string(random.next(4)),
                             std::string(diagnoses[random.next(std::size(diagnoses))]),
                             100000 + 1000LL * random.next(900), 100LL * random.next(1000000)});
                t.mr_index.row({str(id), num(visit), str("D:\\MRDATA"), str("1")});
                const int documents = 1 + static_cast<int>(random.next(4));
                // One to four files, an hour apart, taking the topics in list order; a patient
                // with two has 入院记录 and 首次病程记录.
                for (int f = 1; f <= documents; ++f)
                    add_file(t, id, visit, f, topics[(f - 1) % std::size(topics)], doctor_login,
                             plus_minutes(admitted, 60LL * f));
            }
        }
    }
}

}  // namespace

DateTime local_now()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
#ifdef _WIN32
    // The Windows function takes the result first and the time second, the reverse of localtime_r.
    localtime_s(&parts, &now);
#else
    localtime_r(&now, &parts);
#endif
    // std::tm counts years from 1900 and months from 0.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

// Fills a local value first, so out keeps its old content whenever the result is false.
bool parse_date_time(const std::string& text, DateTime& out)
{
    DateTime t;
    char tail = 0;
    // The final %c catches trailing text: "2024-05-01 12:30:00Z" converts seven items instead of
    // six and is refused, as is a text that stops early.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second,
                    &tail) != 6)
        return false;
    // The month is tested before days_in_month is called, which needs a valid one. 2023-02-29
    // fails here, since that February has 28 days.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return false;
    out = t;
    return true;
}

// Zero padding gives each field a fixed width, so for four-digit years the texts sort in order of
// time.
std::string format(const DateTime& t)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buffer;
}

// Whole months plus a remainder in 31sts, whatever the real length of the month. From 2024-02-10
// 00:00 to 2024-03-15 12:00 it is 1 + 5.5 / 31, about 1.177. The result is negative when a lies in
// an earlier month than b.
double months_between(const DateTime& a, const DateTime& b)
{
    const double whole = (a.year - b.year) * 12.0 + (a.month - b.month);
    const bool both_month_ends = a.day == days_in_month(a.year, a.month) && b.day == days_in_month(b.year, b.month);
    // On equal days, or when both are the last of their month, the time of day is ignored:
    // 2024-02-29 against 2024-01-31 is exactly 1.
    if (a.day == b.day || both_month_ends)
        return whole;
    const double seconds_a = a.hour * 3600.0 + a.minute * 60.0 + a.second;
    const double seconds_b = b.hour * 3600.0 + b.minute * 60.0 + b.second;
    // The day difference may be negative and then takes back part of the whole months: 2023-03-01
    // against 2023-02-28, both at midnight, is 1 - 27 / 31, about 0.129.
    return whole + ((a.day - b.day) + (seconds_a - seconds_b) / 86400.0) / 31.0;
}

// Whole months are solved directly. For a fraction it tries every minute around the date that many
// whole months back and keeps the one months_between rates closest, which avoids inverting its
// rules for month ends.
DateTime born_months_ago(const DateTime& now, double months)
{
    const int whole = static_cast<int>(std::floor(months));
    if (months == whole)
        return midnight(add_months(now, -whole));
    const DateTime anchor = add_months(now, -whole);
    DateTime best = anchor;
    double best_error = 1e9;
    // Starts 40 days before the anchor, enough for a fraction that is always less than 31 days,
    // and runs to one day after it. For 38.5 months before 2024-06-20 12:00 the anchor is
    // 2021-04-20 12:00, and 15.5 days earlier, 2021-04-05 00:00, fits exactly.
    for (long long minute = -40LL * 1440; minute <= 1440; ++minute) {
        const DateTime candidate = plus_minutes(anchor, minute);
        const double error = std::fabs(months_between(now, candidate) - months);
        // Strictly less, so the earliest of equally good candidates stays.
        if (error < best_error) {
            best_error = error;
            best = candidate;
        }
    }
    // Every candidate carries the seconds of now, which are cut off here.
    best.second = 0;
    return best;
}

DateTime newborn_birth(const DateTime& now)
{
    const DateTime half_an_hour_ago = plus_minutes(now, -30);
    // Compared as seconds because DateTime has no comparison operators. At 14:00 the birth is
    // 13:30; at 00:10 it would be 23:40 the day before, so midnight is returned.
    return to_seconds(half_an_hour_ago) < to_seconds(midnight(now)) ? midnight(now) : half_an_hour_ago;
}

std::string hospital_sql(const Options& options)
{
    Tables t;
    if (options.demo)
        demo_seed(t, options.now);
    else
        small_seed(t, options.now);
    // A target at or below the seed's own number of beds adds nothing, and never removes any.
    if (options.beds > static_cast<int>(t.bed_rec.size()))
        generated_departments(t, options.now, options.beds);

    // One transaction around all the INSERTs, so a load that fails and is rolled back leaves no
    // half-filled hospital.
    std::string out = "-- Generated hospital data, load time " + format(options.now) + "\nBEGIN;\n";
    // Each table must be listed here to reach the script; rows of one left out would be dropped
    // silently.
    for (const Table* table : {&t.dept_dict, &t.dept_vs_ward, &t.bed_rec, &t.master, &t.in_hospital, &t.mr_index,
                               &t.mr_file_index, &t.users, &t.work_path, &t.hospital})
        table->write(out);
    out += "COMMIT;\n";
    return out;
}

}  // namespace seed
