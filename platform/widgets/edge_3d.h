#pragma once
// Two-pixel 3D edges in the windows' colours: raised (white over black, lit from the top left)
// or lowered (grey and black at the top left, white and silver at the bottom right: the edge of
// an edit box sunk into a silver window).

#include <QPainter>
#include <QRect>

namespace platform {

enum class Edge3d { raised, lowered };

// Draws the edge just inside `rect`; the inside is left as it is.
void draw_3d_edge(QPainter& painter, const QRect& rect, Edge3d edge);

inline constexpr int edge_3d_width = 2;  // pixels on each side

}  // namespace platform
