// The system-error handler: a run-time error that leaves an event handler disconnects sqlca, tells
// the user what failed (a message box and a line on standard error) and ends the program with
// code 1. Runs under the program's own application object.
#include "app/mr.h"
#include "app/mr_application.h"
#include "globals/runtime_error.h"
#include "tests/support/modal.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/test_database.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(system_error, a_run_time_error_in_a_handler_disconnects_and_ends_the_program)
{
    test_db::use(sqlca, test_db::Database::sqlite);
    sqlca.connect();
    ASSERT_TRUE(sqlca.is_connected()) << sqlca.SQLErrText.bytes();

    QPushButton button(QStringLiteral("阅读病历"));
    // The library cannot be bound, say: the click's handling is abandoned there, so a handler
    // connected after the failing one never runs.
    bool later_handler_ran = false;
    QObject::connect(&button, &QPushButton::clicked, [] { throw mr_runtime_error("vantor: get_file: not found"); });
    QObject::connect(&button, &QPushButton::clicked, [&later_handler_ran] { later_handler_ran = true; });
    button.show();
    QTimer::singleShot(0, [&button] { QTest::mouseClick(&button, Qt::LeftButton); });
    bool disconnected_before_the_message = false;
    test_support::ModalScript script;
    script.window(QString(), [&](QWidget* w) {
        disconnected_before_the_message = !sqlca.is_connected();
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("系统错误"));
        EXPECT_EQ(box->text(), QStringLiteral("vantor: get_file: not found"));
        box->button(QMessageBox::Ok)->click();
    });
    auto* app = static_cast<mr_application*>(QCoreApplication::instance());
    test_support::StderrCapture standard_error;
    const int code = app->exec();
    const std::string written = standard_error.text();
    EXPECT_EQ(written.substr(0, written.find('\n') + 1), "vantor: get_file: not found\n") << written;

    EXPECT_TRUE(script.done()) << "the user is told";
    EXPECT_TRUE(disconnected_before_the_message);
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(later_handler_ran);
    EXPECT_TRUE(app->ended_by_system_error());
    EXPECT_FALSE(sqlca.is_connected());
    EXPECT_FALSE(button.isVisible()) << "every window closed";
}

int main(int argc, char** argv)
{
    mr_application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
