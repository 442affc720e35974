#include "platform/widgets/fonts.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QStringList>

namespace platform {

namespace {

// Faces whose Latin letters are one width come first; a proportional face only where none of
// them is installed, so Chinese text still never falls back to a face without it.
const QStringList& chinese_faces()
{
    static const QStringList faces = {QStringLiteral("SimSun"),
                                      QStringLiteral("NSimSun"),
                                      QStringLiteral("WenQuanYi Micro Hei Mono"),
                                      QStringLiteral("Noto Sans Mono CJK SC"),
                                      QStringLiteral("WenQuanYi Micro Hei"),
                                      QStringLiteral("Noto Sans CJK SC"),
                                      QStringLiteral("Noto Serif CJK SC"),
                                      QStringLiteral("AR PL UMing CN")};
    return faces;
}

}  // namespace

QFont song_ti(int points, bool bold, bool italic)
{
    QFont font(song_ti_family(), points);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

void install_font_substitutes()
{
    QFont::insertSubstitutions(song_ti_family(), chinese_faces());
    // The application's own face draws the menus and the message boxes.
    for (const QString& family : {latin_family(), QGuiApplication::font().family()})
        take_chinese_from_song_ti(family);
}

void take_chinese_from_song_ti(const QString& family)
{
    // The face the family stands for on this workstation keeps its letters: it goes first, as
    // found before any substitute of ours.
    QFont::removeSubstitutions(family);
    QFont alone(family);
    alone.setStyleStrategy(QFont::NoFontMerging);
    QFont::insertSubstitutions(family, QStringList{QFontInfo(alone).family()} + chinese_faces());
}

}  // namespace platform
