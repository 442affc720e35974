/*
 * Keeps window places and single numbers in the user's settings, one group per window key.
 * place_of and remember_place save a window's state; remembered_place checks the stored rectangle
 * against the present screens before restore_place applies it. Numbers share the group with the
 * place, so a name must not be "normal" or "maximised".
 */
#include "platform/widgets/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <algorithm>

namespace platform {

namespace {

constexpr QSettings::Format format = QSettings::NativeFormat;
constexpr QSettings::Scope scope = QSettings::UserScope;
const char* const organisation = "quorlin";
const char* const program = "quorlin";

// The user's own settings of the program (user scope: not shared with other accounts).
QSettings user_settings()
{
    return QSettings(format, scope, QString::fromLatin1(organisation), QString::fromLatin1(program));
}

bool on_a_screen(const QRect& place)
{
    // One screen must hold the whole rectangle, panels excluded: 400 wide at x 1800 fails on a
    // screen 1920 wide, even if a neighbour shows the rest.
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&place](const QScreen* screen) { return screen->availableGeometry().contains(place); });
}

}  // namespace

std::optional<WindowPlace> remembered_place(const QString& key)
{
    QSettings settings = user_settings();
    settings.beginGroup(key);
    const QRect normal = settings.value(QStringLiteral("normal")).toRect();
    const bool maximised = settings.value(QStringLiteral("maximised"), false).toBool();
    // A missing or unreadable entry becomes a null rectangle, which is not valid either.
    if (!normal.isValid() || !on_a_screen(normal))
        return std::nullopt;
    return WindowPlace{normal, maximised};
}

void remember_place(const QString& key, const WindowPlace& place)
{
    QSettings settings = user_settings();
    settings.beginGroup(key);
    settings.setValue(QStringLiteral("normal"), place.normal);
    settings.setValue(QStringLiteral("maximised"), place.maximised);
}

WindowPlace place_of(const QWidget& window)
{
    // For a maximised window normalGeometry is the area it returns to, not the one it fills now.
    return {window.normalGeometry(), window.isMaximized()};
}

void restore_place(QWidget& window, const WindowPlace& place)
{
    // Set first, so that leaving the maximised state leads back to this area.
    window.setGeometry(place.normal);
    if (place.maximised)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

std::optional<int> remembered_number(const QString& key, const QString& name)
{
    QSettings settings = user_settings();
    settings.beginGroup(key);
    bool whole = false;
    const int value = settings.value(name).toInt(&whole);
    // The flag tells a stored 0 from a missing or non-numeric entry, which toInt also turns into
    // 0.
    return whole ? std::optional<int>(value) : std::nullopt;
}

void remember_number(const QString& key, const QString& name, int value)
{
    QSettings settings = user_settings();
    settings.beginGroup(key);
    settings.setValue(name, value);
}

}  // namespace platform
