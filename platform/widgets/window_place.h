#pragma once
// Where the user left a top-level window: its normal (not maximised) place and size and whether
// it was maximised, kept in the user's own settings (QSettings, user scope: on Linux
// ~/.config/quorlin/quorlin.conf) under a key of the window's, and given back only while it
// still lies on a screen that exists now.

#include <QRect>
#include <QString>
#include <optional>

class QWidget;

namespace platform {

struct WindowPlace {
    QRect normal;  // the window's area (without the frame), in the desktop's pixels
    bool maximised = false;
};

// The place last remembered for `key`; nullopt when none was, when it is not a place with a
// size, or when no screen of the desktop now holds it whole (a monitor since unplugged, a
// smaller resolution).
std::optional<WindowPlace> remembered_place(const QString& key);
void remember_place(const QString& key, const WindowPlace& place);
// The window's own place as it stands, for remember_place.
WindowPlace place_of(const QWidget& window);
// Puts a hidden window there: its normal place, maximised when it was (applied as it is shown).
void restore_place(QWidget& window, const WindowPlace& place);

// A whole number the user left in a window beside its place (where a divider stands, say), in the
// same settings under the window's key; nullopt when none was kept. The window checks it still fits.
std::optional<int> remembered_number(const QString& key, const QString& name);
void remember_number(const QString& key, const QString& name, int value);

}  // namespace platform
