#pragma once
// Asks for the database user name and password and connects `sqlca` with them.

#include "platform/core/text.h"

// Shows the modal login dialog for the initialisation file `appini` and returns the user name
// that connected, without surrounding blanks, or "" after Cancel, the third failure or an
// unreadable initialisation file (the program is then to end).
platform::Text f_login(const platform::Text& appini);
