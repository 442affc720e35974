/*
 * Swaps the area's controls for a password panel and back. lock() notes the focus and the visible
 * direct children before hiding them, and unlock(), run by the panel's signal, works from those
 * notes. The panel is made once, reused, and resized with the area by the event filter.
 */
#include "browser/window_lock.h"

#include "browser/lock_panel.h"
#include "platform/widgets/dataview/control.h"

#include <QApplication>
#include <QEvent>

WindowLock::WindowLock(QWidget& area, platform::dataview::Control& first, std::chrono::milliseconds idle_after,
                       const platform::Transaction& profile, const platform::Text& db_user,
                       const platform::Text& operator_name)
    : area_(area), first_(first), profile_(profile), db_user_(db_user), operator_name_(operator_name), idle_(idle_after)
{
    area_.installEventFilter(this);  // the panel follows its size
}

WindowLock::~WindowLock() = default;

// Call only while unlocked: a second call would empty hidden_, and the controls hidden by the
// first would stay hidden after unlock().
void WindowLock::lock(bool documents_closed)
{
    // Read before anything is hidden, since hiding the focused control moves the focus.
    QWidget* focus = QApplication::focusWidget();
    focus_before_ = focus && area_.isAncestorOf(focus) ? focus : nullptr;
    if (!panel_) {
        panel_ = new lock_panel(profile_, db_user_, operator_name_, &area_);
        connect(panel_, &lock_panel::unlocked, this, &WindowLock::unlock);
        connect(panel_, &lock_panel::given_up, this, &WindowLock::given_up);
    }
    // Every list, the details, the buttons and the status line go; the panel alone stays.
    hidden_.clear();
    for (QWidget* child : area_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A control that was already hidden is left out, or unlock() would show it.
        if (child != panel_ && child->isVisibleTo(&area_)) {
            hidden_.emplace_back(child);
            child->hide();
        }
    }
    locked_ = true;
    panel_->setGeometry(area_.rect());
    panel_->show();
    panel_->raise();
    panel_->begin(documents_closed);
}

void WindowLock::unlock()
{
    // Cleared before the signal, so that its handlers see locked() as false.
    locked_ = false;
    panel_->hide();
    for (const QPointer<QWidget>& child : hidden_) {
        if (child)
            child->show();
    }
    hidden_.clear();
    emit unlocked();
    if (focus_before_)
        focus_before_->setFocus();
    else
        first_.setfocus();
    idle_.restart();
}

bool WindowLock::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == &area_ && panel_)
        panel_->setGeometry(area_.rect());
    return QObject::eventFilter(watched, event);
}
