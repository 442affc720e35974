#pragma once
// Widths that show what a display object is designed to show, whole, in the face actually used.
// The designed widths were set for the designed faces; a workstation's substitutes are wider,
// and a cut date or number reads as another value. Each object is measured once, when it is
// laid out (never per fill): its text (a heading, a label), its longest code-table text, the
// widest date and time of its display format, or the widest value its definition gives
// (`Item::widest`). Free text (a name, a diagnosis) has no designed longest value: it keeps its
// width and is cut with "…", its whole value in a tooltip.

#include "platform/core/dataview/definition.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace platform::dataview {

// An object's font and alignment as Qt's.
QFont qt_font(const Font& font);
Qt::Alignment qt_alignment(Align align);

// Pixels that the object's designed content needs in its font; 0 for free text.
int designed_text_width(const Definition& definition, const Item& item);

// The room a text has inside a grid's cell: the cell (less its grid line) less this margin on
// either side.
int cell_text_margin(const QWidget* view);
// The room a text has inside a label or an edit box of the given width and look.
int text_room(const QLabel& label);
int text_room(const QLineEdit& edit);

// Whether `text` fits in `room` pixels; else it as it fits: cut with "…".
bool fits(const QString& text, const QFont& font, int room);
QString fitted_text(const QString& text, const QFont& font, int room);

}  // namespace platform::dataview
