#include "platform/widgets/lowered_edit.h"

#include "platform/widgets/colours.h"
#include "platform/widgets/edge_3d.h"

#include <QPainter>
#include <QPalette>

namespace platform {

LoweredEdit::LoweredEdit(QWidget* parent) : QLineEdit(parent)
{
    // The style's own frame gives way to the 3D edge, drawn over the box's outer pixels.
    setFrame(false);
    setTextMargins(edge_3d_width, edge_3d_width, edge_3d_width, edge_3d_width);
    QPalette p = palette();
    p.setColor(QPalette::Base, qcolor(white));
    setPalette(p);
}

void LoweredEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    draw_3d_edge(painter, rect(), Edge3d::lowered);
}

}  // namespace platform
