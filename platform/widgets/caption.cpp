/*
 * Pairs captions with fields, deriving each accessible name from the caption's text.
 */
#include "platform/widgets/caption.h"

#include <QLabel>

namespace platform {

QString spoken(const QString& caption)
{
    return QString(caption).remove(u' ');
}

void caption_for(QLabel& caption, QWidget& field)
{
    caption.setBuddy(&field);
    // The name is a snapshot: after changing the caption's text, call this again.
    field.setAccessibleName(spoken(caption.text()));
}

}  // namespace platform
