#pragma once
// A one-line edit box that selects its whole text whenever it gets the focus and whenever the
// left mouse button is pressed in it, so typing replaces what was there.

#include <QLineEdit>

class select_all_edit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
