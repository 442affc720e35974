/*
 * Plays a queue of expected modal windows against the application while the code under test is
 * blocked in its own event loop. Steps are added at the back and taken from the front, strictly in
 * order, by a poll that runs every 10 ms. A matching window has its action queued rather than run
 * inside the poll, so windows opened by that action are answered too. Whatever stays unmatched
 * past the timeout is reported once, and from then on modal windows are simply closed.
 */
#include "tests/support/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

namespace test_support {

QString describe(QWidget* widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    QString text;
    if (auto* box = qobject_cast<QMessageBox*>(widget))
        text = box->text();
    return QStringLiteral("%1 \"%2\" title \"%3\" text \"%4\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), widget->windowTitle(), text);
}

ModalScript::ModalScript(std::chrono::milliseconds timeout) : timeout_(timeout)
{
    since_ = std::chrono::steady_clock::now();
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(10);
}

ModalScript::~ModalScript()
{
    timer_.stop();
}

ModalScript& ModalScript::message(const QString& title, const QString& text, std::optional<QMessageBox::Icon> icon)
{
    Step step;
    step.description = title + QStringLiteral(" / ") + text;
    step.matches = [title, text, icon](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        return box && box->windowTitle() == title && box->text() == text && (!icon || box->icon() == *icon);
    };
    // A box with no Ok button is ended with the Ok result code, so its exec() returns either way.
    step.action = [](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->done(QMessageBox::Ok);
    };
    steps_.push_back(std::move(step));
    return *this;
}

ModalScript& ModalScript::window(const QString& object_name, std::function<void(QWidget*)> action)
{
    Step step;
    step.description = object_name;
    step.matches = [object_name](QWidget* w) { return w->objectName() == object_name; };
    step.action = std::move(action);
    steps_.push_back(std::move(step));
    return *this;
}

void ModalScript::poll()
{
    if (running_)
        return;  // a step's action is on its way; nested windows wait for it to start
    QWidget* active = QApplication::activeModalWidget();
    if (aborted_) {
        if (active)
            give_up(active);
        return;
    }
    if (active && !steps_.empty() && steps_.front().matches(active)) {
        Step step = std::move(steps_.front());
        steps_.pop_front();
        seen_ << step.description;
        running_ = true;
        // The window may be deleted before the queued call runs; the action is then skipped,
        // though the step already counts as seen.
        QPointer<QWidget> target(active);
        // Queued, so that this timer stays free to answer the windows the action opens.
        QTimer::singleShot(0, [this, target, action = std::move(step.action)] {
            // Cleared before the action, not after: the action may block in a nested exec(), and
            // polling must go on to answer that window.
            running_ = false;
            since_ = std::chrono::steady_clock::now();
            if (target)
                action(target);
            // Nested windows may have used up much time inside the action, so the next step gets a
            // full timeout from here.
            since_ = std::chrono::steady_clock::now();
        });
        return;
    }
    if (!active && steps_.empty()) {
        // Idle time does not count: with nothing expected and nothing open, the clock restarts at
        // each poll.
        since_ = std::chrono::steady_clock::now();
        return;
    }
    if (std::chrono::steady_clock::now() - since_ > timeout_) {
        if (steps_.empty())
            ADD_FAILURE() << "unexpected modal window: " << describe(active).toStdString();
        else
            ADD_FAILURE() << "expected " << steps_.front().description.toStdString()
                          << ", active: " << describe(active).toStdString();
        // Later polls close one active window each, so nested exec() calls unwind from the
        // innermost outwards.
        aborted_ = true;
        steps_.clear();
        if (active)
            give_up(active);
    }
}

void ModalScript::give_up(QWidget* active)
{
    if (auto* dialog = qobject_cast<QDialog*>(active))
        dialog->reject();
    else
        active->close();
}

}  // namespace test_support
