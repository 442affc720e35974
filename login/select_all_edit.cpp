/*
 * Selects after the base handler has run, because its mouse press handling would otherwise clear
 * the selection.
 */
#include "login/select_all_edit.h"

#include <QMouseEvent>

void select_all_edit::focusInEvent(QFocusEvent* event)
{
    LoweredEdit::focusInEvent(event);
    selectAll();
}

void select_all_edit::mousePressEvent(QMouseEvent* event)
{
    LoweredEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        selectAll();
}
