// The error report pads its labels to one width: with the program's fonts the colons stand in
// one column on screen and on paper. And after printing, Enter presses 确定 again.
#include "dberror/f_db_error.h"
#include "dberror/w_db_error.h"
#include "platform/core/gbk_literal.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/print_job.h"

#include <QApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <set>

using platform::Text;

namespace {

struct report_columns : ::testing::Test {
    void SetUp() override
    {
        // Comes before any window is built, so that the columns are measured in the fonts the
        // program itself uses.
        platform::install_font_substitutes();
        t.SQLCode = -1;
        t.SQLDBCode = 942;
        t.DBMS = "odbc";
        t.Database = "hospital";
        t.UserID = "doctor1";
        t.DBParm = "ConnectString='DSN=hospital;PWD=secret'";
        t.LogID = "DOCTOR1";
        t.ServerName = "ward";
        t.SQLErrText = platform::gbk_text(u"表或视图不存在");
        platform::set_print_output_file(pdf.toStdString());
    }
    // The output path outlives the fixture, but its temporary folder does not; without the reset a
    // later print would still be sent there.
    void TearDown() override { platform::set_print_output_file({}); }
    err_struct report() const
    {
        return err_struct{platform::gbk_text(u"数据库错误"),
                          Text(f_db_error_report(t, platform::gbk_text(u"SELECT语句错误")))};
    }
    platform::Transaction t;
    // Must stay declared before pdf, whose initialiser asks it for the path.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));  // where the printing goes
};

// The left edges of the words that are a lone colon, in points, from pdftotext's word boxes.
std::vector<double> colon_columns_in_pdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // False also when pdftotext cannot be started. The empty result then fails the caller's count
    // of ten instead of passing with nothing to compare.
    if (!p.waitForFinished(30000))
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<double> columns;
    // Only a word that is nothing but a colon matches. The labels' colons have blanks on both
    // sides and so become words of their own.
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>:</word>"));
    for (auto m = word.globalMatch(html); m.hasNext();)
        columns.push_back(m.next().captured(1).toDouble());
    return columns;
}

}  // namespace

TEST_F(report_columns, colons_line_up_on_screen)
{
    w_db_error window(report());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
    auto* mle = window.findChild<QPlainTextEdit*>(QStringLiteral("mle_message"));
    ASSERT_NE(mle, nullptr);

    std::set<int> columns;
    int labels = 0;
    for (QTextBlock block = mle->document()->begin(); block.isValid(); block = block.next()) {
        // Finds the blank before the colon, so colon + 1 below is the colon itself. The heading,
        // the dashes and the empty lines have no such group and are skipped.
        const int colon = static_cast<int>(block.text().indexOf(QStringLiteral(" : ")));
        if (colon < 0)
            continue;
        ++labels;
        // A long block may wrap into several lines on screen; this picks the one that holds the
        // colon.
        const QTextLine line = block.layout()->lineForTextPosition(colon + 1);
        ASSERT_TRUE(line.isValid());
        columns.insert(qRound(line.cursorToX(colon + 1)));
    }
    // One for each label from Transaction Error Code to Database Error Message, so a label that
    // lost its " : " is noticed too.
    EXPECT_EQ(labels, 10);
    EXPECT_EQ(columns.size(), 1u) << "the colons stand at " << columns.size() << " different places";
}

TEST_F(report_columns, colons_line_up_on_paper)
{
    w_db_error window(report());
    // Prints without the window ever being shown; the output goes to the file set in SetUp.
    window.print_report();

    const std::vector<double> columns = colon_columns_in_pdf(pdf);
    ASSERT_EQ(columns.size(), 10u);
    // Positions are in points with decimals, so they are compared with a small tolerance, not for
    // equality as the rounded pixels on screen are.
    for (const double x : columns)
        EXPECT_NEAR(x, columns.front(), 0.05) << "a colon out of the column";
}

TEST_F(report_columns, after_printing_enter_presses_ok)
{
    w_db_error window(report());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
    // Qt reports a focus widget only for the active window, and the checks below depend on it.
    window.activateWindow();
    auto* print = window.findChild<QPushButton*>(QStringLiteral("cb_print"));
    auto* ok = window.findChild<QPushButton*>(QStringLiteral("cb_ok"));
    ASSERT_NE(print, nullptr);
    ASSERT_NE(ok, nullptr);
    print->setFocus(Qt::MouseFocusReason);  // where a click on it leaves the focus
    QTest::mouseClick(print, Qt::LeftButton);
    // A missing file also has size 0, so this fails both when nothing was written and when the
    // file is empty.
    EXPECT_GT(QFileInfo(pdf).size(), 0) << "printed";
    EXPECT_EQ(QApplication::focusWidget(), ok);
    EXPECT_TRUE(window.isVisible());

    // The key goes to whatever holds the focus, not to cb_ok by name; otherwise the test would
    // pass even if the focus had stayed on the print button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(window.isVisible()) << "Enter after printing closes the window";
    // Accepted shows that the window closed through 确定 and was not merely dismissed.
    EXPECT_EQ(window.result(), QDialog::Accepted);
}
