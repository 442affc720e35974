// The database error window: shown by f_db_error, read-only and scrolling, closed by Enter, and
// printing its report re-flowed, to a PDF read back with pdftotext.
#include "dberror/f_db_error.h"
#include "dberror/w_db_error.h"
#include "platform/core/gbk.h"
#include "platform/core/gbk_literal.h"
#include "platform/core/units.h"
#include "platform/widgets/print_job.h"
#include "tests/support/modal.h"

#include <QPlainTextEdit>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using platform::Text;

// GoogleTest finds this printer through the namespace of QString, which is the global one unless
// Qt was built with a namespace of its own; the Qt macros cover both. Failed comparisons then show
// readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The report is GBK with CR LF line ends, while the text box gives its text back as Unicode with
// bare LF, so both conversions are needed before the two can be compared.
QString report_as_shown(const std::string& report)
{
    return platform::from_gbk(report).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The text of a PDF, blanks squeezed, one entry per printed line.
QStringList pdf_lines(const QString& pdf)
{
    QProcess p;
    // The final "-" sends the text to standard output, and -layout keeps the lines as they stand
    // on the page, which the line-by-line comparisons rely on.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // False on a time-out and also when pdftotext cannot be started; the empty list then fails the
    // callers' checks.
    if (!p.waitForFinished(30000))
        return {};
    QStringList out;
    for (QString line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // NFKC turns the PDF's ligatures (ﬁ) back into letters.
        line = line.normalized(QString::NormalizationForm_KC).simplified();
        // Blank lines are dropped, and simplified() has already removed the form feed between
        // pages, so the first line of a later page compares like any other.
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

// Starts each test from a failed statement; a test changes only the fields it is about. The DBParm
// carries a PWD value so that the printed report can be seen to show six asterisks in its place.
struct db_error_window : ::testing::Test {
    platform::Transaction t;
    void SetUp() override
    {
        t.SQLCode = -1;
        t.SQLDBCode = 942;
        t.DBMS = "odbc";
        t.DBParm = "ConnectString='DSN=hospital;PWD=secret'";
        t.SQLErrText = platform::gbk_text(u"表或视图不存在");
    }
};

}  // namespace

TEST_F(db_error_window, success_shows_nothing)
{
    t.SQLCode = 0;
    test_support::ModalScript script(std::chrono::seconds(3));
    EXPECT_EQ(f_db_error(t, Text("SELECT")), 0);
    // Runs the event loop for a moment, so that a window opened by a queued event would be noticed
    // too.
    QTest::qWait(50);
    EXPECT_TRUE(script.seen().isEmpty());
}

TEST_F(db_error_window, shows_the_report_until_enter_presses_ok)
{
    t.SQLCode = 100;  // no row is reported like an error
    // Built from the same transaction and message that f_db_error gets below, so the window's text
    // can be compared with it exactly.
    const std::string report = f_db_error_report(t, platform::gbk_text(u"SELECT语句错误"));
    // An ASSERT inside the lambda leaves only the lambda, not the test. The flag is set after the
    // last check there, so it proves that they were all reached.
    bool checked = false;
    test_support::ModalScript script;
    script.window(QStringLiteral("w_db_error"), [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("数据库错误"));
        EXPECT_EQ(w->geometry(), platform::unit_rect(654, 301, 1614, 1221));
        auto* mle = w->findChild<QPlainTextEdit*>(QStringLiteral("mle_message"));
        ASSERT_NE(mle, nullptr);
        EXPECT_EQ(mle->toPlainText(), report_as_shown(report));
        EXPECT_TRUE(mle->isReadOnly());
        EXPECT_EQ(mle->font().family(), QStringLiteral("宋体"));
        EXPECT_EQ(mle->font().pointSize(), 9);
        auto* ok = w->findChild<QPushButton*>(QStringLiteral("cb_ok"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("确定"));
        EXPECT_TRUE(ok->isDefault());
        checked = true;
        // Sent to the window rather than to cb_ok, so it works only through the default button. It
        // comes last because it closes the window being checked.
        QTest::keyClick(w, Qt::Key_Return);
    });
    EXPECT_EQ(f_db_error(t, platform::gbk_text(u"SELECT语句错误")), 1);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(t.SQLCode, 100) << "the transaction keeps its error state";
}

// A long message in any language wraps and scrolls, and so does a DBParm of a megabyte on one
// line (a mistake in quorlin.ini), which must not keep the window from opening: all of each is
// there to read, nothing hidden to the right.
TEST_F(db_error_window, a_long_text_wraps_and_scrolls_with_all_of_it_there)
{
    QString long_message;
    // 11 characters 60 times make 660, with no place to break at a blank.
    for (int i = 0; i < 60; ++i)
        long_message += QStringLiteral("无法连接到数据库服务器");  // no blank anywhere
    std::string dbparm = "ConnectString='DRIVER={PostgreSQL Unicode};";
    // Adds 9 bytes at a time until the size reaches 1,048,576, so the result is at most 8 bytes
    // longer than that.
    while (dbparm.size() < (1u << 20))
        dbparm += "Server=db";
    const struct {
        const char* what;
        Text message;
        Text dbparm;
        QString shown;
    } cases[] = {
        {"a message without blanks", platform::to_text(long_message), t.DBParm, long_message},
        {"a megabyte DBParm", t.SQLErrText, Text(dbparm), QString::fromLatin1(dbparm)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both fields are set on every pass, so the long text of one case does not carry over into
        // the next.
        t.SQLErrText = c.message;
        t.DBParm = c.dbparm;
        err_struct err{platform::gbk_text(u"数据库错误"), Text(f_db_error_report(t, Text("x")))};
        w_db_error window(err);
        window.show();
        // Lets the shown window lay itself out; the scroll bar ranges read below depend on that.
        QTest::qWait(20);
        auto* mle = window.findChild<QPlainTextEdit*>(QStringLiteral("mle_message"));
        ASSERT_NE(mle, nullptr);
        EXPECT_EQ(mle->horizontalScrollBar()->maximum(), 0) << "nothing hidden to the right";
        EXPECT_GT(mle->verticalScrollBar()->maximum(), 0) << "the rest is reached by scrolling";
        // Line breaks are taken out first, so that a break inside the report cannot split the text
        // looked for.
        EXPECT_TRUE(mle->toPlainText().remove(QLatin1Char('\n')).contains(c.shown));
    }
}

// Clicking 打印 and Enter on the focused 打印 both print the report re-flowed to 60 bytes (the
// 64-byte DBParm line cut at the blank before the value, the long message at its last blank
// before byte 61), under a header line, as the job 数据库错误; the window stays open.
TEST_F(db_error_window, prints_the_header_and_the_reflowed_report)
{
    // Blanks are squeezed as in pdf_lines, so an empty value leaves just its label and colon. The
    // error message's first line has 58 characters here; " exist" would make it 64, over the limit
    // of 60, so that word starts the next line.
    const QStringList expected = {
        QStringLiteral("SELECT语句错误"),
        QStringLiteral("Transaction Error Code : -1"),
        QStringLiteral("Database Error Code : 942"),
        QStringLiteral("-----------------------------------------"),
        QStringLiteral("DBMS : odbc"),
        QStringLiteral("Database :"),
        QStringLiteral("User ID :"),
        QStringLiteral("DBParm :"),
        QStringLiteral("ConnectString='DSN=hospital;PWD=******'"),
        QStringLiteral("Login ID :"),
        QStringLiteral("ServerName :"),
        QStringLiteral("AutoCommit : False"),
        QStringLiteral("Database Error Message : ORA-00942: table or view does not"),
        QStringLiteral("exist while reading the record path configuration"),
    };
    struct Case {
        const char* what;
        void (*press)(QPushButton* print);
    };
    const Case cases[] = {
        {"click on 打印", [](QPushButton* print) { QTest::mouseClick(print, Qt::LeftButton); }},
        {"Enter on the focused 打印",
         [](QPushButton* print) {
             // cb_ok is the window's default button, so 打印 needs the focus before Enter is meant
             // for it.
             print->setFocus();
             QTest::keyClick(print, Qt::Key_Return);
         }},
    };
    // Replaces the fixture's short message with one that has to be cut to fit 60 bytes.
    t.SQLErrText = Text("ORA-00942: table or view does not exist while reading the record path configuration");
    const std::string report = f_db_error_report(t, platform::gbk_text(u"SELECT语句错误"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        // This setting lives outside the window, so it is made before the press and cleared right
        // after it; otherwise later printing would still go to this file.
        platform::set_print_output_file(pdf.toStdString());
        w_db_error window(err_struct{platform::gbk_text(u"数据库错误"), Text(report)});
        window.show();
        // The PDF is read straight afterwards, so the job has to be finished by the time the press
        // returns.
        c.press(window.findChild<QPushButton*>(QStringLiteral("cb_print")));
        platform::set_print_output_file({});
        EXPECT_TRUE(window.isVisible()) << "the window stays open after printing";

        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        ASSERT_TRUE(info.waitForFinished(30000));
        // The line end in the pattern makes a longer title fail.
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                        .contains(QRegularExpression(QStringLiteral("Title:\\s+数据库错误\\n"))))
            << "the job is named 数据库错误";

        const QStringList printed = pdf_lines(pdf);
        ASSERT_FALSE(printed.isEmpty());
        // The header holds the time of printing, so it is matched by its form; the lines after it
        // are compared exactly.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^数据库错误 - \\d\\d/\\d\\d/\\d{4} - \\d\\d:\\d\\d:\\d\\d$"))
                        .match(printed.front())
                        .hasMatch())
            << printed.front().toStdString();
        EXPECT_EQ(printed.mid(1), expected);
    }
}

TEST_F(db_error_window, print_never_loses_a_line)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    platform::set_print_output_file(pdf.toStdString());
    std::string message;
    for (int i = 1; i <= 150; ++i)
        message += "line" + std::to_string(i) + "\r\n";
    const std::string unbroken(400, 'W');  // no break byte: one line far wider than the page
    // The message ends in a line break, so the 400 W's start on a line of their own.
    t.SQLErrText = Text(message + unbroken);
    w_db_error window(err_struct{platform::gbk_text(u"数据库错误"), Text(f_db_error_report(t, Text("m")))});
    // Called directly on a window that is never shown; printing must not depend on its being
    // visible.
    window.print_report();
    platform::set_print_output_file({});

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const auto pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    ASSERT_TRUE(pages.hasMatch());
    EXPECT_GE(pages.captured(1).toInt(), 2) << "the report runs onto further pages";

    const QStringList printed = pdf_lines(pdf);
    // Starts at 2 because line1 is printed behind the "Database Error Message" label and is
    // checked below. contains() compares whole entries, so line10 cannot stand in for a lost
    // line1x or line1.
    for (int i = 2; i <= 150; ++i)
        EXPECT_TRUE(printed.contains(QStringLiteral("line%1").arg(i))) << i;
    EXPECT_TRUE(printed.contains(QStringLiteral("Database Error Message : line1")));
    QString unbroken_printed;
    for (const QString& line : printed) {
        // Picks out the pieces of the wrapped run, which hold nothing but W. Joined, they must
        // give exactly 400, so a lost or repeated character at a wrap shows.
        if (!line.isEmpty() && line.count(QLatin1Char('W')) == line.size())
            unbroken_printed += line;
    }
    EXPECT_EQ(unbroken_printed, QString(400, QLatin1Char('W'))) << "wrapped at the page's edge, not cut";
}
