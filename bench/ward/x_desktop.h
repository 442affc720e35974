#pragma once
// A private X server (Xvfb) and the benches' own connection to it: finds windows by title, watches
// a window's damage (XDamage) to the end of its drawing, and moves, clicks and types through XTest
// as a mouse and keyboard do.

#include <QProcess>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>

// Xlib's own header stays out: its macros break Qt's headers that come after it.
struct _XDisplay;

namespace ward_bench {

using XWindow = unsigned long;  // Xlib's Window, KeySym and XID
using XKeySym = unsigned long;

constexpr int quiet_ms = 300;  // no damage for this long: the drawing is over
constexpr int limit_ms = 20000;

std::int64_t now_ns();

// A private X server, its display number read from -displayfd.
class Xvfb {
public:
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const QString& name() const { return name_; }

private:
    QProcess process_;
    QString name_;
};

class Desktop {
public:
    explicit Desktop(const QString& name);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    bool open() const { return display_ != nullptr; }

    // A viewable top-level window titled `title` and not one of `known` (0 when none), waited
    // for up to `ms`.
    XWindow wait_for_window(const QString& title, int ms, const std::set<XWindow>& known = {});
    // A viewable top-level window whose title `title` accepts, not one of `known` (0: none now).
    XWindow find_window(const std::function<bool(const QString&)>& title, const std::set<XWindow>& known);
    // Damage of `window` alone is watched from now on; it takes the keyboard focus.
    void watch(XWindow window);
    // Damage anywhere on the screen is watched from now on (windows not yet made included); the
    // window the pointer and keys go to stays `window`.
    void watch_screen(XWindow window);
    // `window` on top of the others, as a click on it brings it there, and drawn again.
    void raise(XWindow window);

    // Waits until the watched window has had no damage for quiet_ms; the ms from `from` to its
    // last damage (0 when nothing was drawn), or nullopt at the limit.
    std::optional<double> last_damage_after(std::int64_t from);
    // The time of the last damage of the watched window after `from` (0 when none), once a
    // quiet spell followed and, if given, `drawn` holds; nullopt at the limit.
    std::optional<std::int64_t> last_damage_time(std::int64_t from, const std::function<bool()>& drawn = {});
    void settle() { last_damage_after(now_ns()); }

    // Pointer to x, y of the watched window, and the drawing it causes over.
    void move_to(int x, int y);
    // Left-button clicks (2: a double-click) where the pointer is; the moment the first press left.
    std::int64_t click(int count = 1);
    std::int64_t key(XKeySym symbol);
    // Letters and digits, as typed.
    void type(const QString& text);

    // Where the watched window shows the row highlight (`colour`, 0xRRGGBB) between x `left`
    // and `right`: the bounding box of those pixels.
    std::optional<QRect> highlight(unsigned long colour, int left, int right);
    // The same in any window.
    std::optional<QRect> colour_box(XWindow window, unsigned long colour, int left, int right);
    // The watched window as a PPM picture (to see what the bench sees).
    void dump(const QString& file);
    int width();

private:
    _XDisplay* display_;
    int damage_event_ = 0;
    XWindow window_ = 0;  // where the pointer and keys go
    XWindow damaged_ = 0;  // whose damage counts
    unsigned long screen_damage_ = 0;
};

}  // namespace ward_bench
