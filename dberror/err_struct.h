#pragma once
// What f_db_error hands to the database error window.

#include "platform/core/text.h"

struct err_struct {
    platform::Text win_title;  // title of the error window
    platform::Text err_text;  // the report, lines separated by CR LF
};
