#pragma once
// The platform's modal message box: a title, a text, an icon and one OK button. GBK texts.

#include "platform/core/text.h"

namespace platform {

enum class MessageIcon { information, stop, exclamation, question, none };

// Blocks until the user closes the box. Parented to the active window, if any.
void message_box(const Text& title, const Text& text, MessageIcon icon = MessageIcon::information);

// Closes every modal box and dialog the program has open, as if each were dismissed (each one's
// caller goes on as after an answer): for what must not wait until somebody answers.
void close_modal_boxes();

}  // namespace platform
