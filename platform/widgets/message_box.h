#pragma once
// The platform's modal message box: a title, a text, an icon and one OK button. GBK texts.

#include "platform/core/text.h"

namespace platform {

enum class MessageIcon { information, stop, exclamation, question, none };

// Blocks until the user closes the box. Parented to the active window, if any.
void message_box(const Text& title, const Text& text, MessageIcon icon = MessageIcon::information);

}  // namespace platform
