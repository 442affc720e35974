#pragma once
// Answering modal windows in widget tests. The code under test waits inside a modal exec(); a
// script of expected windows, played from a timer, checks each one as it becomes the active
// modal widget and acts on it (presses OK, types, clicks). A window that does not come, or one
// that nobody expects, fails the test after a timeout and is closed, so a test never hangs.

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>

namespace test_support {

class ModalScript {
public:
    explicit ModalScript(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // A message box with exactly this title and text (and icon, when given): press its OK.
    ModalScript& message(const QString& title, const QString& text, std::optional<QMessageBox::Icon> icon = {});
    // A modal window of this object name: run `action` on it (it may close the window or not).
    ModalScript& window(const QString& object_name, std::function<void(QWidget*)> action);

    // Every expected window came and was answered.
    bool done() const { return steps_.empty() && !running_; }
    // Descriptions of the windows answered so far, in order (e.g. "用户登录 / 口令错误").
    const QStringList& seen() const { return seen_; }

private:
    struct Step {
        QString description;
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> action;
    };

    void poll();
    void give_up(QWidget* active);

    std::chrono::milliseconds timeout_;
    std::deque<Step> steps_;
    QStringList seen_;
    QTimer timer_;
    std::chrono::steady_clock::time_point since_;
    bool running_ = false;
    bool aborted_ = false;
};

// What a modal widget is, for failure messages: class, object name, title and text.
QString describe(QWidget* widget);

}  // namespace test_support
