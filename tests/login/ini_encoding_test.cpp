// The initialisation file as a Linux editor writes it (UTF-8) and as a copy from a Windows
// workstation holds it (GBK): a database whose name is Chinese, named in either, logs in. On a
// cluster of the test's own, where the database 病历库 can be made.
#include "login/db_profile.h"
#include "platform/core/gbk.h"
#include "platform/core/profile.h"
#include "tests/support/modal.h"
#include "tests/support/test_database.h"
#include "tests/support/text_print.h"
#include "tests/support/work_dir.h"

#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using platform::Text;

TEST(login_ini_encoding, a_chinese_database_name_logs_in_from_a_utf8_and_from_a_gbk_file)
{
    ASSERT_EQ(test_db::outage_cluster("psql", {"-d", test_db::database_name(test_db::Database::hospital), "-c",
                                               "DROP DATABASE IF EXISTS \"病历库\""}),
              "");
    ASSERT_EQ(test_db::outage_cluster("psql", {"-d", test_db::database_name(test_db::Database::hospital), "-c",
                                               "CREATE DATABASE \"病历库\""}),
              "");
    const std::string server = "DRIVER={PostgreSQL Unicode};Server=" + test_db::host() +
                               ";Port=" + std::to_string(test_db::port()) + ";Database=";
    for (const bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "GBK");
        test_support::WorkDir dir;
        const QString ini = QStringLiteral(
                                "[DataBase]\r\nservername=ward\r\ndbms=odbc\r\ndatabase=病历库\r\n"
                                "userid=doctor1\r\nlogid=doctor1\r\ndbparm=ConnectString='") +
                            QString::fromStdString(server) + QStringLiteral("病历库'\r\n[dept]\r\nwardcode=病区1\r\n");
        dir.write(QStringLiteral("quorlin.ini"), utf8 ? ini.toUtf8().toStdString() : platform::to_gbk(ini));

        platform::Transaction t;
        ASSERT_EQ(load_db_profile(t, "quorlin.ini"), dbms_group::shows_user_id);
        EXPECT_EQ(t.Database, test_db::gbk("病历库"));
        EXPECT_EQ(platform::profile_string("quorlin.ini", "dept", "wardcode", ""), test_db::gbk("病区1"));
        // A failure's report is read and closed, so that it fails the test instead of waiting.
        QString report;
        test_support::ModalScript failure(std::chrono::seconds(10));
        failure.window(QStringLiteral("w_db_error"), [&report](QWidget* w) {
            report = w->findChild<QPlainTextEdit*>(QStringLiteral("mle_message"))->toPlainText();
            QTest::keyClick(w, Qt::Key_Return);
        });
        ASSERT_TRUE(connect_db(t, Text(test_db::user()), Text(test_db::password()), not_yet_connected(t)))
            << report.toStdString();
        Text name;
        EXPECT_EQ(t.select_into(platform::Sql{"SELECT current_database()"}, {}, {&name}), 0);
        EXPECT_EQ(name, test_db::gbk("病历库"));
        t.disconnect();
    }
}
