/*
 * Lends Qt's classic Windows panel drawing a palette made for this call, so the edge's colours do
 * not follow the application's or the desktop's palette.
 */
#include "platform/widgets/edge_3d.h"

#include "platform/widgets/colours.h"

#include <QPalette>
#include <qdrawutil.h>

namespace platform {

void draw_3d_edge(QPainter& painter, const QRect& rect, Edge3d edge)
{
    QPalette colours;
    colours.setColor(QPalette::Light, qcolor(white));
    colours.setColor(QPalette::Midlight, qcolor(silver));
    colours.setColor(QPalette::Dark, qcolor(grey));
    colours.setColor(QPalette::Shadow, qcolor(black));
    // The null brush leaves the inside unfilled, so content painted earlier survives.
    qDrawWinPanel(&painter, rect, colours, edge == Edge3d::lowered, nullptr);
}

}  // namespace platform
