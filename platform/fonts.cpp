/*
 * Registers substitutes for 宋体, which Qt tries in list order where that family is missing; fonts
 * requested under other names are unaffected.
 */
#include "platform/fonts.h"

#include <QFont>
#include <QStringList>

namespace platform {

void install_font_substitutes()
{
    const QStringList cjk = {QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                             QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                             QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), cjk);
}

}  // namespace platform
