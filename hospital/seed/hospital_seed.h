#pragma once
// The hospital's test data as SQL INSERT statements that PostgreSQL and SQLite both accept (the
// schema comes from hospital/schema/). Deterministic for a given load time: every date is relative
// to `now`, so that ages and stays read the same whenever the data is loaded.
//
// The small seed (beds = 0) is the fixed set of cases the tests rely on; it is described in
// tests/support/test_database.h. A larger hospital adds generated departments of two wards of
// 40 beds each (about 85 % occupied, Chinese names, one to four documents per visit) until the
// total number of beds is reached. The demo's hospital (demo = true) takes the small seed's place:
// departments 12 心血管内科, 23 普通外科, 35 儿科 and 41 神经内科 with one ward each (1201, 2301,
// 3501, 4101), empty beds among them, two to five documents for most visits and none yet for
// the patient admitted today (ward 1201, bed 5).

#include <string>

namespace seed {

struct DateTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

DateTime local_now();
// 'YYYY-MM-DD HH:MM:SS'; false when the text is not of that form.
bool parse_date_time(const std::string& text, DateTime& out);
std::string format(const DateTime& t);

// Oracle's MONTHS_BETWEEN(a, b).
double months_between(const DateTime& a, const DateTime& b);

// A date of birth that makes MONTHS_BETWEEN(now, birth) `months`, to the minute; whole months
// give midnight of the same day. Where Oracle's 31-day months leave no such date (borrowing
// into a short February) it is the nearest one.
DateTime born_months_ago(const DateTime& now, double months);

// Half an hour before `now`, but not before its midnight: across the first of a month Oracle's
// rule would count the newborn's half hour as most of a 31-day month (0.1 months).
DateTime newborn_birth(const DateTime& now);

struct Options {
    DateTime now;
    int beds = 0;  // total beds wanted; 0 or fewer than the small seed's: the small seed alone
    bool demo = false;  // the demo's hospital in place of the tests' small seed
};

std::string hospital_sql(const Options& options);

}  // namespace seed
