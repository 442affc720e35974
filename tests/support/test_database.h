#pragma once
// The hospital's test databases, for every test declared with quorlin_add_test(... DATABASE):
// CTest's fixture `test_database` starts a private PostgreSQL 15 cluster on 127.0.0.1 with the
// databases below and builds an SQLite file from the same seed; the tests learn port, names and
// password from the environment (QUORLIN_TEST_DB_*), which these functions read. Link
// `quorlin_test_support_database`. A test run outside ctest stops with a message naming the variable.
//
// Databases (enum test_db::Database):
//   hospital            the normal hospital (below)
//   null_ip             mr_work_path's one row has ip_addr NULL
//   no_work_path_row    mr_work_path has no row
//   no_work_path_table  no table mr_work_path: the work-path statement fails (SQLCode -1)
//   empty_paths         mr_path and templet_path are '' (empty, not NULL)
//   record_server       ip_addr is 127.61.10.1, where the end-to-end tests run vantord
//   sqlite              the SQLite file (no schemas: COMM.DEPT_VS_WARD is read as dept_vs_ward)
// Logins (lower-case PostgreSQL roles, SELECT only, one password for all):
//   user() "doctor1"  -> users.db_user 'DOCTOR1' (王建国, user_id 1001, dept 12)
//   nurse() "nurse1"  -> users.db_user 'NURSE1'  (张丽, user_id 2001, dept 35)
//   stranger() "stranger": may log in, but has no users row
// SQLite needs no login; LogID/LogPass are passed and ignored.
//
// The small seed (hospital/seed/hospital_seed.cpp; every date is relative to the load time):
//   departments (dept_dict / dept_vs_ward): 12 心血管内科 wards 1201 and 1202; 23 普通外科 ward
//     2301; 35 儿科 ward 3501; 40 眼科 without wards. Ward 8801 (1 empty bed) has dept_code 88,
//     which dept_dict and dept_vs_ward lack.
//   beds: 1201 beds 1-6, 1202 beds 1-3, 2301 beds 1-4, 3501 beds 1-4, 8801 bed 1.
//   ward 1201: bed 1 '12345678' 张伟 男, 30 years exactly, visit 3 (condition 1, nursing 1,
//       diagnosis 冠状动脉粥样硬化性心脏病, doctor 王建国); mr_index visit 2 and 3, access_path
//       'D:\MRDATA', mr_status '1'; visit 3 documents inserted in the order file_no 2 (首次病程记录,
//       DOCTOR1), 1 (入院记录, DOCTOR2), 3 (病程记录, creator NULL), 4 (会诊记录, creator ''),
//       5 (术前小结, creator 'GONE01' that users lacks); file_name is '<file_no>.doc' everywhere.
//     bed 2 '42' 李娜 女, 45 years, visit 1, access_path 'D:\MRDATA\' (ends with the backslash).
//     bed 3 empty. bed 4 'P0000004': in pats_in_hospital without a pat_master_index row.
//     bed 5 '20230005' 赵六: documents 1 and 2 of visit 1 but no mr_index row; adm_ward_date_time
//       and patient_condition NULL.  bed 6 empty.
//   ward 1202: bed 1 '123' 王芳, visit 2, access_path 'D:/MRDATA/'; bed 2 empty; bed 3 '5' 钱七,
//     visit 1, access_path ''.
//   ward 2301: bed 1 '23000001' 孙强 (access_path 'E:\MR\SURGERY', documents by SURGEON1);
//     bed 3 '2300000123' 周杰, visit 4; beds 2 and 4 empty.
//   ward 3501, the age display (MONTHS_BETWEEN(now, date_of_birth)): bed 1 '35000001' 刘洋洋
//     38.5 months (3 years 2.5 months); bed 2 '35000002' 陈宝宝 0.4 months; bed 3 '35000003'
//     吴一一 exactly 12 months; bed 4 '35000004' 郑小宝 born 30 minutes before the load, but not
//     before its midnight (0.00).
//     Oracle's rule counts 31-day months, so a few fractional ages cannot be hit exactly on some
//     days (borrowing into February); the generator then takes the nearest one (0.4 may read
//     0.43 in early March).
//   users: DOCTOR1 王建国, DOCTOR2 李明, NURSE1 张丽, SURGEON1 孙立.
//   mr_work_path: mr_path 'D:\MRDATA' (no trailing backslash), templet_path 'D:\TEMPLET\',
//     file_user 'mrfile', file_pwd 'mrfile', ip_addr '127.0.0.1'.
//   hospital_config: 市第一人民医院.
// Text in the databases is UTF-8; through sqlca it arrives as GBK (use gbk() for expectations).
// A larger hospital: tests/support/test-database start STATE GENERATOR SCHEMA --beds 5000.

#include "platform/core/text.h"
#include "platform/core/transaction.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QProcess;

namespace test_db {

enum class Database { hospital, null_ip, no_work_path_row, no_work_path_table, empty_paths, record_server, sqlite };

std::string host();  // 127.0.0.1
int port();
std::string password();  // of every login role
std::string user();  // doctor1
std::string nurse();  // nurse1
std::string stranger();  // logs in, absent from users
std::string database_name(Database database);  // PostgreSQL name, or the SQLite file's path
std::string sqlite_file();

// The ODBC connection string, e.g. DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=…;Database=…
// or DRIVER=SQLite3;Database=…;NoCreat=1.
std::string connect_string(Database database);

// Fills sqlca's profile as the login would for this database: DBMS "odbc",
// DBParm ConnectString='…', LogID/LogPass (UserID as LogID). Does not connect.
void use(platform::Transaction& transaction, Database database = Database::hospital, const std::string& login = user(),
         const std::string& login_password = password());

// Writes folder/quorlin.ini for this database: [DataBase] servername, dbms odbc, database,
// userid and logid (the login), dbparm ConnectString='…'; [dept] wardcode. Returns its path.
std::filesystem::path write_ini(const std::filesystem::path& folder, Database database = Database::hospital,
                                std::string_view wardcode = "1201", const std::string& login = user());

// scripts/pg-cluster on the cluster of the tests declared OUTAGE_DATABASE, which they may stop,
// restart and change: the command ("halt", "resume", "psql") and what follows it. "" when it
// succeeded, else what it said on standard error.
std::string outage_cluster(const std::string& command, const std::vector<std::string>& arguments = {});

// What psql as the superuser of that cluster prints for `sql` on the hospital database (one
// value a line, no headers), trimmed; "" when it failed.
std::string outage_cluster_query(const std::string& sql);

// A transaction of that cluster's superuser holding `table` of the hospital database locked
// against every reader (ACCESS EXCLUSIVE), as a long maintenance transaction does: from held()
// until release() or the end of the object.
class TableLock {
public:
    explicit TableLock(const std::string& table);
    ~TableLock();
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
    bool held() const;  // waits until the lock is granted (false when it was not within 30 s)
    void release();

private:
    std::string table_;
    std::unique_ptr<QProcess> session_;
};

// A UTF-8 literal as the GBK text sqlca returns.
platform::Text gbk(std::string_view utf8);
// GBK text from sqlca as UTF-8, to compare with literals (a NULL reads as "").
std::string utf8(const platform::Text& text);

}  // namespace test_db
