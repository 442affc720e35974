#include "platform/widgets/fonts.h"

#include <QStringList>

namespace platform {

QFont song_ti(int points, bool bold, bool italic)
{
    QFont font(song_ti_family(), points);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

void install_font_substitutes()
{
    // Faces whose Latin letters are one width come first; a proportional face only where none
    // of them is installed, so Chinese text still never falls back to a face without it.
    const QStringList cjk = {QStringLiteral("SimSun"),
                             QStringLiteral("NSimSun"),
                             QStringLiteral("WenQuanYi Micro Hei Mono"),
                             QStringLiteral("Noto Sans Mono CJK SC"),
                             QStringLiteral("WenQuanYi Micro Hei"),
                             QStringLiteral("Noto Sans CJK SC"),
                             QStringLiteral("Noto Serif CJK SC"),
                             QStringLiteral("AR PL UMing CN")};
    QFont::insertSubstitutions(song_ti_family(), cjk);
}

}  // namespace platform
