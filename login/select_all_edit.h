#pragma once
// A one-line edit box that selects its whole text whenever it gets the focus and whenever the
// left mouse button is pressed in it, so typing replaces what was there. Its border is lowered.

#include "platform/widgets/lowered_edit.h"

class select_all_edit : public platform::LoweredEdit {
    Q_OBJECT
public:
    using platform::LoweredEdit::LoweredEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
