/*
 * Draws a Windows-style panel edge in four fixed colours, whatever the application's palette; the
 * null brush leaves the inside unpainted, so its content stays visible.
 */
#include "platform/edge_3d.h"

#include "platform/colours.h"

#include <QPalette>
#include <qdrawutil.h>

namespace platform {

void draw_3d_edge(QPainter& painter, const QRect& rect, Edge3d edge)
{
    QPalette colours;
    colours.setColor(QPalette::Light, white.color());
    colours.setColor(QPalette::Midlight, silver.color());
    colours.setColor(QPalette::Dark, grey.color());
    colours.setColor(QPalette::Shadow, black.color());
    qDrawWinPanel(&painter, rect, colours, edge == Edge3d::lowered, nullptr);
}

}  // namespace platform
