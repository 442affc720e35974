// The generator of the hospital's test data: Oracle's month arithmetic it builds the ages with,
// and a 5,000-bed hospital that loads into the SQLite schema and hangs together.
#include "hospital/seed/hospital_seed.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

seed::DateTime at(const char* text)
{
    // Text that does not parse fails the test without stopping it, because EXPECT_TRUE lets the
    // helper go on and return t.
    seed::DateTime t;
    EXPECT_TRUE(seed::parse_date_time(text, t)) << text;
    return t;
}

TEST(Seed, MonthsBetweenAsOracleGivesIt)
{
    struct Case {
        const char* a;
        const char* b;
        double months;
    };
    // Whole months plus the leftover days over 31: 2 February against 1 January is 1 + 1/31 =
    // 1.0322580645, and one and a half days are 1.5/31 = 0.0483870968. The same day of the month,
    // or the last day of both months, counts as whole months, so the 12:00 in the fifth case adds
    // nothing.
    for (const Case c : {Case{"1995-02-02 00:00:00", "1995-01-01 00:00:00", 1.0322580645},
                         Case{"1995-01-01 00:00:00", "1995-02-02 00:00:00", -1.0322580645},
                         Case{"2019-02-28 00:00:00", "2019-01-31 00:00:00", 1.0},
                         Case{"2019-03-30 00:00:00", "2019-02-28 00:00:00", 1.0645161290},
                         Case{"2020-01-15 12:00:00", "2019-12-15 00:00:00", 1.0},
                         Case{"2020-01-02 12:00:00", "2020-01-01 00:00:00", 0.0483870968}}) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_NEAR(seed::months_between(at(c.a), at(c.b)), c.months, 1e-9);
    }
}

TEST(Seed, DatesOfBirthGiveTheWantedAges)
{
    for (const char* now_text :
         {"2026-12-22 10:00:00", "2026-07-31 23:59:00", "2028-03-01 00:00:00", "2026-01-05 06:30:00"}) {
        const seed::DateTime now = at(now_text);
        for (const double months : {360.0, 12.0, 38.5, 0.4, 600.5}) {
            SCOPED_TRACE(std::string(now_text) + " " + std::to_string(months));
            // 0.005 months of 31 days is about 3.7 hours, so a birth a whole day off fails.
            EXPECT_NEAR(seed::months_between(now, seed::born_months_ago(now, months)), months, 0.005);
        }
    }
    // Mid-March: 0.4 months would fall on a 29th or 30th of February; the nearest date is taken.
    const seed::DateTime march = at("2026-03-12 00:00:00");
    // Midnight on 1 March gives 11/31 = 0.355, within 0.05 of 0.4; midnight on 28 February gives 1
    // - 16/31 = 0.484, which is not.
    EXPECT_NEAR(seed::months_between(march, seed::born_months_ago(march, 0.4)), 0.4, 0.05);
    seed::DateTime none;
    // 2026 is no leap year, so the parser has to refuse the date, not roll it over into March.
    EXPECT_FALSE(seed::parse_date_time("2026-02-29 00:00:00", none));
}

TEST(Seed, ANewbornIsNoAgeEvenJustAfterTheFirstOfAMonth)
{
    for (const char* now_text : {"2026-12-22 10:00:00", "2026-03-01 00:10:00", "2027-01-01 00:00:00"}) {
        SCOPED_TRACE(now_text);
        const seed::DateTime now = at(now_text);
        // The hard case is ten past midnight on 1 March: a birth twenty minutes earlier, at 23:50
        // on 28 February, would count as 1 - 27.986/31 = 0.097 months, far over the limit, since
        // the formula gives February 31 days too.
        const double months = seed::months_between(now, seed::newborn_birth(now));
        EXPECT_GE(months, 0.0);
        EXPECT_LT(months, 0.005);
    }
}

// Runs a script of statements that each end a line with ';'.
void run_script(QSqlDatabase& db, const QString& script)
{
    // QSqlQuery runs one statement per exec on SQLite, hence the split. A semicolon in the middle
    // of a line does not split.
    for (const QString& statement : script.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
        const QString text = statement.trimmed();
        if (text.isEmpty())
            continue;
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(text)) << query.lastError().text().toStdString() << "\n" << text.left(200).toStdString();
    }
}

long long scalar(QSqlDatabase& db, const char* sql)
{
    QSqlQuery query(db);
    // A failed query yields 0, which several checks below expect, so the failure has to be
    // recorded here.
    EXPECT_TRUE(query.exec(QString::fromUtf8(sql)) && query.next())
        << sql << ": " << query.lastError().text().toStdString();
    return query.value(0).toLongLong();
}

TEST(Seed, FiveThousandBedsLoadAndHangTogether)
{
    seed::Options options;
    options.now = at("2026-12-22 10:00:00");
    options.beds = 5000;
    const std::string sql = seed::hospital_sql(options);
    EXPECT_EQ(sql, seed::hospital_sql(options));  // deterministic

    QFile schema(QStringLiteral(QUORLIN_SCHEMA_DIR "/sqlite.sql"));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed_test"));
    // The in-memory database lives only as long as this connection, so both scripts and the checks
    // go through db.
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    run_script(db, QString::fromUtf8(schema.readAll()));
    run_script(db, QString::fromUtf8(sql.data(), static_cast<qsizetype>(sql.size())));

    EXPECT_EQ(scalar(db, "SELECT count(*) FROM bed_rec"), 5000);
    const long long patients = scalar(db, "SELECT count(*) FROM pats_in_hospital");
    // Patients must number between 70% and 94% of the 5,000 beds.
    EXPECT_GT(patients, 3500);
    EXPECT_LT(patients, 4700);
    // Every stay has its bed, no bed two patients, every generated stay its master row and records.
    EXPECT_EQ(scalar(db,
                     "SELECT count(*) FROM pats_in_hospital p LEFT JOIN bed_rec b ON b.ward_code = p.ward_code "
                     "AND b.bed_no = p.bed_no WHERE b.ward_code IS NULL"),
              0);
    EXPECT_EQ(
        scalar(
            db,
            "SELECT count(*) FROM (SELECT ward_code, bed_no FROM pats_in_hospital GROUP BY 1, 2 HAVING count(*) > 1)"),
        0);
    EXPECT_EQ(
        scalar(db,
               "SELECT count(*) FROM pats_in_hospital p LEFT JOIN pat_master_index m ON m.patient_id = p.patient_id "
               "WHERE m.patient_id IS NULL"),
        1);  // the small seed's P0000004
    // Only patient ids that start with 6 are held to this; a stay with another id may lack its
    // mr_index row.
    EXPECT_EQ(scalar(db,
                     "SELECT count(*) FROM pats_in_hospital p LEFT JOIN mr_index i ON i.patient_id = p.patient_id "
                     "AND i.visit_id = p.visit_id WHERE i.patient_id IS NULL AND p.patient_id LIKE '6%'"),
              0);
    // Each ward's department is known (but the small seed's 8801), and text fits its column.
    EXPECT_EQ(
        scalar(
            db,
            "SELECT count(DISTINCT b.ward_code) FROM bed_rec b LEFT JOIN dept_vs_ward w ON w.ward_code = b.ward_code "
            "WHERE w.ward_code IS NULL"),
        1);
    // Generated departments: most with one ward, a few with two (both kinds of ward lookup).
    EXPECT_EQ(scalar(db,
                     "SELECT count(*) FROM (SELECT dept_code FROM dept_vs_ward WHERE length(dept_code) = 3 "
                     "GROUP BY dept_code HAVING count(*) = 1)"),
              56);
    EXPECT_EQ(scalar(db,
                     "SELECT count(*) FROM (SELECT dept_code FROM dept_vs_ward WHERE length(dept_code) = 3 "
                     "GROUP BY dept_code HAVING count(*) = 2)"),
              7);
    // SQLite does not enforce declared column lengths, so text too long for its column loads
    // without an error and has to be looked for here. length() counts characters, not bytes.
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM dept_dict WHERE length(dept_name) > 20"), 0);
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM pat_master_index WHERE length(name) > 4"),
              0);  // char(8): four Chinese characters
    db.close();
}

}  // namespace
