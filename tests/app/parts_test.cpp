// The splash window, the program's bitmap, Qt's Chinese buttons, centring, and binding a
// library's function by name at first use.
#include "app/mr.h"
#include "app/translations.h"
#include "app/w_cover.h"
#include "globals/runtime_error.h"
#include "platform/core/external_library.h"
#include "platform/core/gbk_literal.h"
#include "platform/core/units.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/message_box.h"
#include "platform/widgets/screen.h"
#include "tests/support/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLibrary>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using platform::Text;

namespace {

// Finds a label by its object name, whatever text it shows; the result is null when no label has
// that name.
QLabel* label(QWidget& w, const char* name)
{
    return w.findChild<QLabel*>(QString::fromLatin1(name));
}

}  // namespace

TEST(w_cover, shows_title_version_and_fixed_texts_centred)
{
    appinfo_struct appinfo{platform::gbk_text(u"病历阅读"), Text(QUORLIN_VERSION)};
    w_cover cover(appinfo);
    EXPECT_FALSE(cover.windowFlags() & Qt::WindowTitleHint);
    EXPECT_TRUE(cover.windowFlags() & Qt::FramelessWindowHint);
    // Across, 32 units make 7 pixels, and down, 4 units make one: 2226 × 7 / 32 is 486.9, cut to
    // 486, and 1272 / 4 is 318.
    EXPECT_EQ(cover.size(), QSize(486, 318));  // 2226 × 1272 units
    EXPECT_EQ(cover.cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(cover.palette().color(QPalette::Window), QColor(192, 192, 192));
    // The offscreen screen of 800 × 800 pixels is 3657 × 3200 units: the splash at (715, 964)
    // units, (156, 241) pixels.
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(800, 800));
    // (3657 - 2226) / 2 is 715 units and (3200 - 1272) / 2 is 964, which the same scale turns into
    // 156 and 241 pixels.
    EXPECT_EQ(cover.pos(), QPoint(156, 241));

    EXPECT_EQ(label(cover, "st_prog")->text(), QStringLiteral("病历阅读"));
    EXPECT_EQ(label(cover, "st_version")->text(), QStringLiteral(QUORLIN_VERSION));
    EXPECT_EQ(label(cover, "st_1")->text(), QStringLiteral("医院信息系统"));
    EXPECT_EQ(label(cover, "st_2")->text(), QStringLiteral("版 本"));
    EXPECT_EQ(label(cover, "st_3")->text(), QStringLiteral("2001年5月9日"));
    EXPECT_EQ(label(cover, "st_4")->text(), QStringLiteral("Ostrelle"));

    QLabel* st_prog = label(cover, "st_prog");
    EXPECT_EQ(st_prog->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(st_prog->font().pointSize(), 24);
    EXPECT_TRUE(st_prog->font().bold());
    EXPECT_EQ(st_prog->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_TRUE(label(cover, "st_1")->font().italic());
    EXPECT_EQ(label(cover, "st_1")->palette().color(QPalette::WindowText), QColor(128, 0, 128));
    EXPECT_EQ(label(cover, "st_4")->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(label(cover, "st_2")->font().family(), QStringLiteral("Arial"));
    // One alignment for the four texts, another (the default) for "版 本" and the date.
    for (const char* same : {"st_1", "st_version", "st_4"})
        EXPECT_EQ(label(cover, same)->alignment(), st_prog->alignment()) << same;
    // Only sameness and difference are compared, so this test does not say which alignment either
    // group has.
    EXPECT_NE(label(cover, "st_2")->alignment(), st_prog->alignment());
    EXPECT_EQ(label(cover, "st_3")->alignment(), label(cover, "st_2")->alignment());

    const QPixmap picture = label(cover, "p_1")->pixmap();
    EXPECT_EQ(picture.size(), QSize(84, 85));
    // 384 × 340 units are 84 × 85 pixels, so the label is just the size of the picture and nothing
    // is scaled.
    EXPECT_EQ(label(cover, "p_1")->geometry(), platform::unit_rect(187, 280, 384, 340));
}

TEST(w_cover, empty_title_and_version_leave_their_texts_empty)
{
    // The fixed texts must not depend on appinfo: st_1 is still there when the title and version
    // are empty.
    w_cover cover(appinfo_struct{});
    EXPECT_EQ(label(cover, "st_prog")->text(), QString());
    EXPECT_EQ(label(cover, "st_version")->text(), QString());
    EXPECT_EQ(label(cover, "st_1")->text(), QStringLiteral("医院信息系统"));
}

TEST(w_cover, draws_the_etched_frame)
{
    w_cover cover(appinfo_struct{});
    // grab() renders the widget into a pixmap without the window having to be shown.
    const QImage image = cover.grab().toImage();
    // Outer white edge at the top, grey inner line at (55, 60) units, silver inside.
    EXPECT_EQ(image.pixelColor(platform::x_pixels(1000), 1), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(platform::x_pixels(1000), platform::y_pixels(60)), QColor(128, 128, 128));
    // 60 and 64 units are pixel rows 15 and 16: a white line directly under the grey one gives the
    // etched look.
    EXPECT_EQ(image.pixelColor(platform::x_pixels(1000), platform::y_pixels(64)), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(platform::x_pixels(1000), platform::y_pixels(100)), QColor(192, 192, 192));
}

TEST(w_cover, version_label_and_date_sit_on_the_silver_button_face)
{
    w_cover cover(appinfo_struct{});
    const QImage image = cover.grab().toImage();
    // The far corner of "版 本" (933, 588, 210, 64) and of the date (1065, 1080, 480, 76), clear
    // of their text.
    EXPECT_EQ(image.pixelColor(platform::x_pixels(933 + 200), platform::y_pixels(588 + 60)), QColor(192, 192, 192));
    // (1535, 1150) lies 10 units inside the date's right edge and 6 above its bottom edge.
    EXPECT_EQ(image.pixelColor(platform::x_pixels(1065 + 470), platform::y_pixels(1080 + 70)), QColor(192, 192, 192));
}

namespace {

// The user's cache folder, one of the test's own while it lasts.
class Cache {
public:
    // folder_ is declared before old_, and both are ready when the body runs, so the old value is
    // read before the variable is replaced.
    Cache() : old_(qgetenv("XDG_CACHE_HOME")) { qputenv("XDG_CACHE_HOME", folder_.path().toUtf8()); }
    // The variable is put back first; folder_ is destroyed after this body and takes the kept
    // pictures with it.
    ~Cache() { qputenv("XDG_CACHE_HOME", old_); }

private:
    QTemporaryDir folder_;
    QByteArray old_;
};

// The six texts of the splash that are counted below; the two labels with the title and version
// take theirs from appinfo.
const char* const cover_texts[] = {"st_1", "st_prog", "st_2", "st_version", "st_4", "st_3"};

// Each true answer adds one, so 6 means that no text was drawn afresh. Ask after grab(), which
// does the painting.
int texts_from_pictures(const w_cover& cover)
{
    int n = 0;
    for (const char* name : cover_texts)
        n += cover.kept_paint().painted_from_picture(cover.findChild<QLabel*>(QString::fromLatin1(name)));
    return n;
}

}  // namespace

// Plays several starts of the program in turn. The inner blocks end one splash before the next is
// made, so the next finds whatever the one before kept, as a new run would.
TEST(w_cover, paints_its_texts_from_the_pictures_the_start_before_kept)
{
    const appinfo_struct appinfo{platform::gbk_text(u"病历阅读"), Text(QUORLIN_VERSION)};
    const appinfo_struct next_version{platform::gbk_text(u"病历阅读"), Text("9.9.9")};
    QImage own, own_next;
    {
        // A cache of its own, so that this reference image is drawn afresh and leaves no picture
        // of the next version for the splashes below.
        Cache nothing_kept;
        own_next = w_cover(next_version).grab().toImage();
    }
    Cache cache;
    {
        w_cover first(appinfo);
        own = first.grab().toImage();
        // Zero shows that the cache began empty, so own is a drawn image and a fair measure for
        // the second splash.
        EXPECT_EQ(texts_from_pictures(first), 0);
    }
    {
        w_cover second(appinfo);
        EXPECT_EQ(second.grab().toImage(), own) << "the same texts, colours and places";
        EXPECT_EQ(texts_from_pictures(second), 6);
    }
    // Another version's splash draws its own version, the other texts from their pictures.
    w_cover next(next_version);
    EXPECT_EQ(next.grab().toImage(), own_next);
    EXPECT_FALSE(next.kept_paint().painted_from_picture(label(next, "st_version")));
    // Six less st_version, the only text that differs between the two appinfo values.
    EXPECT_EQ(texts_from_pictures(next), 5);
}

TEST(appsymb, is_an_84_by_85_sixteen_colour_bitmap)
{
    QImage image(QStringLiteral(":/app/appsymb.bmp"), "BMP");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(84, 85));
    // QImage has no format of four bits a pixel, so a sixteen-colour bitmap loads as Indexed8 and
    // only the length of its colour table shows the difference.
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(image.colorCount(), 16);
}

TEST(centring, a_screen_narrower_than_the_window_gives_a_negative_place)
{
    // The screen is turned into units first: 1024 × 768 pixels are 4681 × 3072, which gives the
    // place (1227, 900).
    EXPECT_EQ(platform::centred_units(QSize(1024, 768), QSize(2226, 1272)),
              QPoint((4681 - 2226) / 2, (3072 - 1272) / 2));
    EXPECT_EQ(platform::centred_units(QSize(320, 240), QSize(2226, 1272)), QPoint((1462 - 2226) / 2, (960 - 1272) / 2));
    // The place here is (-382, -156): a window larger than the screen hangs over on both sides and
    // is not moved to 0.
    EXPECT_LT(platform::centred_units(QSize(320, 240), QSize(2226, 1272)).x(), 0);
}

TEST(fonts, song_ti_falls_back_to_a_face_with_chinese_glyphs)
{
    platform::install_font_substitutes();
    const QFont song_ti(QStringLiteral("宋体"), 12);
    // QFont gives back the name that was asked for; the face found for it comes from QFontInfo
    // below.
    EXPECT_EQ(song_ti.family(), QStringLiteral("宋体")) << "the windows keep the designed name";
    // The face actually used is one made for Chinese, not a Latin default with borrowed glyphs.
    const QString used = QFontInfo(song_ti).family();
    EXPECT_TRUE(QFontDatabase::writingSystems(used).contains(QFontDatabase::SimplifiedChinese)) << used.toStdString();
    // Its Latin letters are one width, as the error report's padded labels need.
    const QFontMetrics metrics(song_ti);
    // In a proportional face i is among the narrowest letters and W among the widest, so equal
    // rows of five mean one width.
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiiii")), metrics.horizontalAdvance(QStringLiteral("WWWWW")))
        << used.toStdString();
}

TEST(translations, message_box_buttons_say_que_ding)
{
    ASSERT_TRUE(load_qt_translations(*QCoreApplication::instance()));
    QString button;
    // The script is set up before the box opens, because message_box returns only once the box is
    // closed, and the click that closes it comes from the script.
    test_support::ModalScript script;
    script.window(QString(), [&button](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // A failed ASSERT leaves only this lambda, not the test.
        ASSERT_NE(box, nullptr);
        // The text is read before the click, which ends the box.
        button = box->button(QMessageBox::Ok)->text();
        box->button(QMessageBox::Ok)->click();
    });
    platform::message_box(platform::gbk_text(u"登录"), platform::gbk_text(u"口令为空。"));
    EXPECT_TRUE(script.done());
    // Qt marks a button's shortcut key with '&' in its text, which is not part of the words shown.
    EXPECT_EQ(button.remove(QLatin1Char('&')), QStringLiteral("确定"));
}

TEST(message_box, shows_its_text_as_given_even_when_it_looks_like_markup)
{
    // A database's message can hold anything; a box must never read it as rich text.
    const QString text = QStringLiteral("<b>ERROR</b>: column \"<i>x</i>\"\n\nline 2");
    // Starts at a value other than the expected one, so the last check cannot pass unless the
    // lambda has read a box.
    Qt::TextFormat format = Qt::AutoText;
    test_support::ModalScript script;
    script.window(QString(), [&format](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    platform::message_box(platform::gbk_text(u"数据库错误"), platform::to_text(text));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(format, Qt::PlainText);
}

TEST(external_library, binds_beside_the_executable_at_first_use)
{
    platform::ExternalLibrary library(QStringLiteral("quorlin_test_extlib"));
    using twice_t = int(int);
    twice_t* twice = library.function<twice_t>("quorlin_test_twice");
    ASSERT_NE(twice, nullptr) << library.error().toStdString();
    EXPECT_EQ(twice(21), 42);
    // The library is loaded by now, so this is the other kind of failure: a name it does not have
    // gives null and a reason in error().
    EXPECT_EQ(library.resolve("no_such_function"), nullptr);
    EXPECT_FALSE(library.error().isEmpty());
}

TEST(external_library, a_missing_library_fails_only_the_caller)
{
    // Making the object with a name that does not exist is no error in itself; the failure shows
    // when a function is asked for, as null.
    platform::ExternalLibrary library(QStringLiteral("quorlin_no_such_library"));
    EXPECT_EQ(library.resolve("get_file"), nullptr);
    EXPECT_FALSE(library.error().isEmpty());
}

// The library is loaded by its full path first, so its absence is reported as such. A returned -2
// then shows that get_file was bound and ran, since a failed binding raises a run-time error
// instead.
TEST(vantor_functions, bind_the_library_beside_the_executable)
{
    // libvantor is built beside this test (the library missing: missing_library_test.cpp).
    ASSERT_TRUE(QLibrary(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vantor"))).load());
    // 127.0.0.254: no record file server listens there, so the connection is refused.
    EXPECT_EQ(get_file(Text("127.0.0.254"), Text("X:\\none.doc"), Text("/nonexistent/dir/f"), 1), -2);
}
