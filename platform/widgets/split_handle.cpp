/*
 * Turns mouse drags on a narrow bar into wanted positions, without moving the bar itself. A left
 * press sets grab_x_, moves emit dragged, and the release emits a last dragged before released.
 */
#include "platform/widgets/split_handle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace platform {

SplitHandle::SplitHandle(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::SplitHCursor);
}

void SplitHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    option.state |= QStyle::State_Horizontal;
    style()->drawControl(QStyle::CE_Splitter, &option, &painter, this);
}

void SplitHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    grab_x_ = int(event->position().x());
}

void SplitHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (grab_x_ < 0 || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    // In the parent's coordinates the result holds even as the handle is moved: at 300, gripped at
    // 3, pointer at 13 gives 313 - 3 = 310.
    emit dragged(mapToParent(event->position().toPoint()).x() - grab_x_);
}

void SplitHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (grab_x_ < 0 || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    emit dragged(mapToParent(event->position().toPoint()).x() - grab_x_);
    grab_x_ = -1;
    emit released();
}

}  // namespace platform
