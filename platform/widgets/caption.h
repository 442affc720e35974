#pragma once
// What a screen reader reads for a control: the caption the eye reads beside it.

#include <QString>

class QLabel;
class QWidget;

namespace platform {

// The caption's text as it is spoken: without the blanks that space its characters out on the
// screen ("口  令" is 口令).
QString spoken(const QString& caption);

// `caption` labels `field`: the field is its buddy, and its spoken text the field's accessible name.
void caption_for(QLabel& caption, QWidget& field);

}  // namespace platform
