#pragma once
// What a user does and sees on one X display, through xdotool: which windows are up (by their
// titles), keys and typing into the window that has the focus, and a picture of the screen.
// Every wait is bounded; a step that does not show what it should fails within its bound.

#include <QString>
#include <QStringList>
#include <set>

namespace e2e {

class Desktop {
public:
    explicit Desktop(QString display) : display_(std::move(display)) {}

    // Ids of the visible windows whose title is exactly `title`.
    QStringList windows(const QString& title) const;
    // A visible window titled `title` that is not in `known`, once it shows (empty on time-out).
    // It gets the input focus, as the window a user clicks into.
    QString wait_for_new_window(const QString& title, const std::set<QString>& known, int timeout_ms) const;
    QString wait_for_window(const QString& title, int timeout_ms) const
    {
        return wait_for_new_window(title, {}, timeout_ms);
    }
    // The first visible window whose title matches the regular expression `pattern`, once it
    // shows (empty on time-out); it is not given the focus.
    QString wait_for_window_matching(const QString& pattern, int timeout_ms) const;
    // The titles of every visible window, for saying what was on the screen instead.
    QStringList titles() const;

    void focus(const QString& window) const;
    // Brings the window to the front, as a user clicking its title bar does.
    void raise(const QString& window) const;
    // Keys as xdotool names them ("Return", "Tab", "Down", "shift+Tab").
    void key(const QString& keys) const;
    void type(const QString& text) const;
    // Left-button clicks (2: a double-click) at x, y pixels inside the window.
    void click(const QString& window, int x, int y, int count = 1) const;

    // The whole screen as a PNG.
    bool screenshot(const QString& file) const;
    // The share (0 to 1) of the screen's pixels that are near black, or -1 without a picture.
    double dark_share() const;

private:
    QString run(const QStringList& arguments, int* exit_code = nullptr) const;
    QString display_;
};

}  // namespace e2e
