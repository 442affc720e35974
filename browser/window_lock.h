#pragma once
// The working window's lock. Once nobody has used the program for the workstation's idle time
// (the watch says so; the window decides whether to lock then), every control of the window's
// area is hidden behind the lock panel, which asks for the user's password. Once it is accepted
// the controls come back and the focus returns where it was. What the lock must not leave on the
// screen (documents, messages) the window clears before it locks.

#include "platform/core/idle_watch.h"
#include "platform/core/text.h"
#include "platform/core/transaction.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <vector>

class lock_panel;

namespace platform::dataview {
class Control;
}

class WindowLock : public QObject {
    Q_OBJECT
public:
    // `area`: whose controls the panel stands in for; `first`: takes the focus after unlocking
    // when no control of the area had it before. The panel, made at the first lock, checks the
    // password with `profile`'s connection and names `db_user` and `operator_name` as they are then.
    WindowLock(QWidget& area, platform::dataview::Control& first, std::chrono::milliseconds idle_after,
               const platform::Transaction& profile, const platform::Text& db_user,
               const platform::Text& operator_name);
    ~WindowLock() override;
    WindowLock(const WindowLock&) = delete;
    WindowLock& operator=(const WindowLock&) = delete;

    // Its idle() comes when the time has run out; a Hold on it (a read) keeps the time from running out.
    platform::IdleWatch& idle_watch() { return idle_; }
    bool on() const { return idle_.enabled(); }
    bool locked() const { return locked_; }
    // Hides the area's controls behind the panel; `documents_closed`: the window closed the
    // documents it showed, and the panel says so.
    void lock(bool documents_closed);

signals:
    // The password was accepted: the controls are back; the focus and the idle time follow once
    // the handlers have returned.
    void unlocked();
    // The third wrong password: the program is to end.
    void given_up();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void unlock();

    QWidget& area_;
    platform::dataview::Control& first_;
    const platform::Transaction& profile_;
    const platform::Text& db_user_;
    const platform::Text& operator_name_;
    platform::IdleWatch idle_;
    lock_panel* panel_ = nullptr;  // over the controls; made at the first lock
    std::vector<QPointer<QWidget>> hidden_;  // the controls the lock hides
    QPointer<QWidget> focus_before_;
    bool locked_ = false;
};
