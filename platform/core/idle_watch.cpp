/*
 * Turns a single-shot timer into an idle signal. An event filter on the application object
 * restarts the timer at each key, mouse, wheel or touch event, so that object must exist before an
 * enabled watch is made. Holds are counted, and the end of the last one restarts the timer.
 */
#include "platform/core/idle_watch.h"

#include <QCoreApplication>
#include <QEvent>

namespace platform {

IdleWatch::IdleWatch(std::chrono::milliseconds after) : after_(after.count() > 0 ? after : std::chrono::milliseconds(0))
{
    if (!enabled())
        return;
    timer_.setSingleShot(true);
    timer_.setInterval(after_);
    connect(&timer_, &QTimer::timeout, this, &IdleWatch::ran_out);
    QCoreApplication::instance()->installEventFilter(this);
    timer_.start();
}

IdleWatch::~IdleWatch()
{
    if (enabled())
        QCoreApplication::instance()->removeEventFilter(this);
}

void IdleWatch::restart()
{
    if (enabled())
        timer_.start();
}

void IdleWatch::ran_out()
{
    // Under a Hold the expiry is dropped, and the timer stays stopped until input or the last
    // Hold's end restarts it.
    if (holds_ == 0)
        emit idle();
}

bool IdleWatch::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        restart();
        break;
    default:
        break;
    }
    return false;
}

IdleWatch::Hold::Hold(IdleWatch& watch) : watch_(watch)
{
    ++watch_.holds_;
}

IdleWatch::Hold::~Hold()
{
    if (--watch_.holds_ == 0)
        watch_.restart();
}

}  // namespace platform
