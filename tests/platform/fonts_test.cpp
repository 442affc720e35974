// The faces the windows' fonts draw with: Chinese characters in the Latin and the application's
// faces come from the face "宋体" draws them from, their own letters from their own face.
#include "platform/widgets/fonts.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QStringList>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <string>

namespace {

// The faces the glyph runs of `text` in `font` are drawn from, in order.
std::string faces_drawing(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns())
        faces.append(run.rawFont().familyName().toCaseFolded());
    return faces.join(QStringLiteral(" + ")).toStdString();
}

}  // namespace

TEST(Fonts, ChineseInTheOtherFacesComesFromSongTisFaceTheirLettersFromTheirOwn)
{
    platform::install_font_substitutes();  // before any text is drawn, as the program does
    const std::string song_ti = faces_drawing(platform::song_ti(12), QStringLiteral("病人列表"));
    ASSERT_EQ(song_ti.find('+'), std::string::npos) << song_ti;
    // The windows' Latin face in the sizes and weights the program uses, and the application's.
    QFont bold_arial(platform::latin_family(), 10);
    bold_arial.setBold(true);
    for (const QFont& font : {QFont(platform::latin_family(), 10), bold_arial, QFont(platform::latin_family(), 12),
                              QGuiApplication::font()}) {
        const std::string name = font.toString().toStdString();
        EXPECT_EQ(faces_drawing(font, QStringLiteral("病人列表")), song_ti) << name;
        QFont alone = font;
        alone.setStyleStrategy(QFont::NoFontMerging);
        EXPECT_EQ(faces_drawing(font, QStringLiteral("Ward 3")), QFontInfo(alone).family().toCaseFolded().toStdString())
            << name << ": its own letters";
    }
    // Installed again (tests do), the same.
    platform::install_font_substitutes();
    EXPECT_EQ(faces_drawing(QFont(platform::latin_family(), 11), QStringLiteral("病人列表")), song_ti);
}
