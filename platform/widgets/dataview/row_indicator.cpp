/*
 * Builds the hand from vector shapes in units of an eighth of the height, so its proportions hold
 * at different sizes. The shapes are outlined and filled in one pass, then two lines across the
 * fist mark the folded fingers.
 */
#include "platform/widgets/dataview/row_indicator.h"

#include <QPainter>
#include <QPainterPath>

namespace platform::dataview {

QPixmap pointing_hand_pixmap(int height)
{
    // The floor of 8 keeps a zero or negative height from giving a null pixmap. Height 16 gives a
    // 24 by 16 pixmap with u = 2.
    const int h = std::max(height, 8);
    const int w = h * 3 / 2;
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double u = h / 8.0;
    QPainterPath hand;
    // The fist, then the index finger pointing right.
    hand.addRoundedRect(QRectF(0.5 * u, 2 * u, 5 * u, 5.5 * u), u, u);
    hand.addRoundedRect(QRectF(4 * u, 2 * u, w - 4.5 * u, 1.8 * u), 0.9 * u, 0.9 * u);
    p.setPen(QPen(Qt::black, std::max(1.0, u / 2)));
    p.setBrush(Qt::white);
    // simplified() merges the two overlapping shapes, so no outline is drawn where the finger
    // meets the fist.
    p.drawPath(hand.simplified());
    // Folded fingers.
    for (int i = 1; i <= 2; ++i)
        p.drawLine(QPointF(1.5 * u, (2 + 1.8 * i) * u), QPointF(5 * u, (2 + 1.8 * i) * u));
    return pixmap;
}

}  // namespace platform::dataview
