// The page-drawing helper with the real document engine (LibreOffice), through PageSource as the
// reading pane uses it: what it draws, and that its folder keeps nothing of a document.
#include "platform/widgets/page_source.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <csignal>

namespace {

constexpr const char* page_of_text = "{\\rtf1\\ansi Sun Qiang: operation note. A page of plain text.\\par}";
// The empty entry before it in the colour table is number 0, so colour 1 is black. The shaded cell
// is about 9000 by 6000 twips, or 6.25 by 4.17 inches: some 28 % of a Letter sheet, well above the
// 0.15 the first test asks for.
constexpr const char* dark_block =
    "{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue0;}\\trowd\\trrh6000\\clcbpat1\\cellx9000"
    "\\intbl\\cell\\row}";

// The share of a page's pixels that are dark.
double dark_share(const QImage& page)
{
    long dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 96 ? 1 : 0;
    // An image without pixels gives 0.0 / 0.0, a NaN, which fails a less-than and a greater-than
    // expectation alike, so a missing picture cannot pass for a white page.
    return double(dark) / (double(page.width()) * page.height());
}

// Hidden names count as leftovers. A folder that does not exist gives an empty list as well, so
// whether one is gone is asked with QDir::exists.
QStringList left_in(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

class PageSourceEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine's own allocations at its end are not the helper's to report.
        qputenv("ASAN_OPTIONS", "detect_leaks=0");
        ASSERT_TRUE(root_.isValid());
        settings_.helper = QStringLiteral(QUORLIN_PAGES_EXECUTABLE);
        settings_.engine_folder = QStringLiteral("/usr/lib/libreoffice/program");
        settings_.watchdog_ms = 60000;
    }

    // The file lies beside folder(), not in it, so wiping that folder leaves it there for a later
    // request. The QFile closes on return, which flushes the bytes before the helper is asked to
    // read them.
    QString document(const char* name, const QByteArray& bytes)
    {
        QFile file(root_.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QString folder() const { return root_.filePath(QStringLiteral("pages")); }

    QTemporaryDir root_;
    platform::PageSource::Settings settings_;
};

TEST_F(PageSourceEngine, ATextPageAndABlackPageAreToldApartAndTheLastPageOfALongOneDraws)
{
    platform::PageSource source(folder(), settings_);
    QSignalSpy pages(&source, &platform::PageSource::page_ready);
    QSignalSpy failed(&source, &platform::PageSource::failed);
    const QString text = document("text", page_of_text);
    const QString block = document("block", dark_block);
    // A break follows each page but the last: 29 breaks make 30 pages.
    QByteArray long_one = "{\\rtf1\\ansi ";
    for (int page = 1; page <= 30; ++page)
        long_one += "Page " + QByteArray::number(page) + (page < 30 ? ".\\page " : ".}");
    const QString thirty = document("thirty", long_one);

    // One request is in flight at a time, so entry i of the spy belongs to request i + 1. Pages
    // count from 0, and 400 is the picture's width in pixels; the third request's 0 asks for 100 %
    // instead.
    source.request(1, QFile::encodeName(text), 0, 400, 1000);
    ASSERT_TRUE(pages.wait(60000)) << failed.count();
    source.request(2, QFile::encodeName(block), 0, 400, 1000);
    ASSERT_TRUE(pages.wait(60000)) << failed.count();
    source.request(3, QFile::encodeName(thirty), 29, 0, 1000);
    ASSERT_TRUE(pages.wait(60000)) << failed.count();
    ASSERT_EQ(pages.count(), 3);
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_TRUE(source.engine_version().contains(QStringLiteral("LibreOffice")))
        << source.engine_version().toStdString();

    // page_ready carries the request's number, the page from zero, the document's page count and
    // the picture, in that order.
    const auto image = [&](int i) { return pages.at(i).at(3).value<QImage>(); };
    EXPECT_EQ(pages.at(0).at(0).toUInt(), 1u);
    EXPECT_EQ(pages.at(1).at(0).toUInt(), 2u);
    EXPECT_EQ(image(0).width(), 400);
    EXPECT_EQ(pages.at(0).at(2).toInt(), 1);
    EXPECT_LT(dark_share(image(0)), 0.02);
    EXPECT_GT(dark_share(image(1)), 0.15);
    // Page 30 of 30 at 100 %: A4 or Letter at 96 dots an inch.
    EXPECT_EQ(pages.at(2).at(1).toInt(), 29);
    EXPECT_EQ(pages.at(2).at(2).toInt(), 30);
    // Letter is 8.5 * 96 = 816 pixels wide and A4 about 794, both within 780 to 820.
    EXPECT_NEAR(image(2).width(), 800, 20);
    EXPECT_GT(dark_share(image(2)), 0.0);

    source.stop();
    EXPECT_FALSE(QDir(folder()).exists()) << left_in(folder()).join(' ').toStdString();
}

TEST_F(PageSourceEngine, AHelperKilledMidReadIsReportedAndTheNextStartFindsItsFolderEmpty)
{
    const QString text = document("text", page_of_text);
    platform::PageSource source(folder(), settings_);
    QSignalSpy pages(&source, &platform::PageSource::page_ready);
    QSignalSpy failed(&source, &platform::PageSource::failed);
    source.request(1, QFile::encodeName(text), 0, 200, 1000);
    ASSERT_TRUE(pages.wait(60000));
    // The first document must leave something in the profile, or finding the folder gone later
    // would not show that it was wiped.
    const QStringList profile_used = left_in(folder() + QStringLiteral("/profile"));
    EXPECT_FALSE(profile_used.isEmpty());

    // Killed while it loads a document: what it wrote stays until the helper's folder is wiped.
    source.request(2, QFile::encodeName(document("block", dark_block)), 0, 200, 1000);
    const auto helpers = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    bool killed = false;
    for (const QString& pid : helpers) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // The helper is known by the temporary folder's path in its command line; the test's own
        // process is passed over.
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(QFile::encodeName(folder())) &&
            pid.toInt() != QCoreApplication::applicationPid())
            killed = ::kill(pid.toInt(), SIGKILL) == 0;
    }
    ASSERT_TRUE(killed);
    ASSERT_TRUE(failed.wait(20000));
    EXPECT_EQ(failed.at(0).at(0).toUInt(), 2u);
    EXPECT_EQ(failed.at(0).at(1).toString(), QStringLiteral("阅读窗格的绘页程序已中止"));
    // The folder is already gone when the failure is reported, before a new helper is started.
    EXPECT_FALSE(source.running());
    EXPECT_FALSE(QDir(folder()).exists()) << left_in(folder()).join(' ').toStdString();

    // The next start begins with an empty temporary folder.
    source.start();
    // Looked at between start and request, before a new document can put files there.
    EXPECT_TRUE(left_in(folder() + QStringLiteral("/tmp")).isEmpty());
    source.request(3, QFile::encodeName(text), 0, 200, 1000);
    ASSERT_TRUE(pages.wait(60000));
    EXPECT_EQ(pages.last().at(0).toUInt(), 3u);
}

}  // namespace
