/*
 * While shut, a filter on the whole application swallows input events whose target is a gated
 * widget or lies inside one. shut() and open() switch the filter and the busy cursor together and
 * do not nest: one open() ends any number of shut() calls, and destruction opens the gate too.
 * Widgets destroyed in the meantime are skipped through their QPointers.
 */
#include "platform/widgets/input_gate.h"

#include <QApplication>
#include <QEvent>

namespace platform {

namespace {

// Mouse moves, paints and timers are not listed, so gated widgets go on repainting.
bool is_user_input(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

}  // namespace

InputGate::InputGate(std::vector<QPointer<QWidget>> widgets) : widgets_(std::move(widgets))
{
}

InputGate::~InputGate()
{
    open();
}

void InputGate::shut()
{
    if (shut_)
        return;
    shut_ = true;
    // On the application: an event reaches its filters before any widget's own handling.
    QCoreApplication::instance()->installEventFilter(this);
    for (const QPointer<QWidget>& widget : widgets_) {
        if (widget)
            widget->setCursor(Qt::BusyCursor);
    }
}

void InputGate::open()
{
    if (!shut_)
        return;
    shut_ = false;
    QCoreApplication::instance()->removeEventFilter(this);
    for (const QPointer<QWidget>& widget : widgets_) {
        if (widget)
            widget->unsetCursor();
    }
}

bool InputGate::eventFilter(QObject* watched, QEvent* event)
{
    // Qt hands keys and clicks to the window object first, which is no widget. They pass here and
    // are caught when they are sent on to the widget itself.
    if (!is_user_input(event->type()) || !watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    for (const QPointer<QWidget>& widget : widgets_) {
        if (widget && (widget == target || widget->isAncestorOf(target)))
            return true;
    }
    return false;
}

}  // namespace platform
