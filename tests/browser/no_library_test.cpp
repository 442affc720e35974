// A workstation without libvantor: the first read tells the user which library failed and why,
// writes the same line to standard error, and the program ends with code 1. This executable
// lies in a folder of its own, where no libvantor is beside it. Runs under the program's own
// application object.
#include "app/mr_application.h"
#include "browser/w_quorlin.h"
#include "tests/support/ward_window.h"
#include "tests/support/workstation.h"
#include "globals/mr.h"
#include "tests/support/modal.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/test_database.h"

#include <QLibrary>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using browser_test::label;

TEST(no_library, the_first_read_names_the_failure_and_ends_the_program)
{
    ASSERT_FALSE(QLibrary(QStringLiteral("vantor"), 1).load()) << "a libvantor is installed on this machine";
    browser_test::WardWindow ward;
    ASSERT_TRUE(ward.opened());
    const browser_test::Workstation& workstation = ward.workstation;
    w_quorlin& window = ward.window();
    QString title, text;
    test_support::ModalScript script;
    script.window(QString(), [&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    QTimer::singleShot(
        0, [&window] { QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cb_read")), Qt::LeftButton); });
    test_support::StderrCapture standard_error;
    const int code = QCoreApplication::instance()->exec();
    const std::string written = standard_error.text();

    EXPECT_EQ(code, 1);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(title, QStringLiteral("系统错误"));
    const QString prefix = QStringLiteral("无法调用程序库vantor的函数get_file: ");
    EXPECT_TRUE(text.startsWith(prefix)) << text.toStdString();
    EXPECT_TRUE(text.mid(prefix.size()).contains(QStringLiteral("vantor")))
        << "the loader's own words: " << text.toStdString();
    EXPECT_EQ(written.substr(0, written.find('\n') + 1), text.toStdString() + "\n");
    EXPECT_TRUE(label(window, "st_start").text().startsWith(QStringLiteral("开始时间:")));
    EXPECT_EQ(label(window, "st_end").text(), QString()) << "the read went no further";
    EXPECT_EQ(label(window, "st_result").text(), QString());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(sqlca.is_connected());
    EXPECT_EQ(browser_test::file_bytes(workstation.invocations()), QByteArray()) << "no word processor";
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    mr_application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
