/*
 * Shows one modal box with an OK button, and ends open modal dialogs from outside. message_box()
 * waits in exec(), which runs its own event loop; code run from that loop can call
 * close_modal_boxes(), after which the waiting call returns.
 */
#include "platform/widgets/message_box.h"

#include "platform/core/gbk.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace platform {

void message_box(const Text& title, const Text& text, MessageIcon icon)
{
    QMessageBox::Icon qicon = QMessageBox::NoIcon;
    switch (icon) {
    case MessageIcon::information:
        qicon = QMessageBox::Information;
        break;
    case MessageIcon::stop:
        qicon = QMessageBox::Critical;
        break;
    case MessageIcon::exclamation:
        qicon = QMessageBox::Warning;
        break;
    case MessageIcon::question:
        qicon = QMessageBox::Question;
        break;
    case MessageIcon::none:
        break;
    }
    QMessageBox box(qicon, from_gbk(title.bytes()), from_gbk(text.bytes()), QMessageBox::Ok,
                    QApplication::activeWindow());
    // Shown as given: a database's message that looks like markup must not be rendered as it.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void close_modal_boxes()
{
    // Only visible modal dialogs are ended; done() makes exec() return once control is back in its
    // loop.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible() && dialog->isModal())
            dialog->done(QDialog::Rejected);
    }
}

}  // namespace platform
