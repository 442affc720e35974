#pragma once
// Reporting a failed database operation: a plain-text report of the transaction's status and
// connection settings, shown in the modal database error window.

#include "platform/core/text.h"
#include "platform/core/transaction.h"

#include <string>

// The report for the caller's message, lines ended by CR LF. It reads neither password of the
// transaction, and masks one carried inside DBParm.
std::string f_db_error_report(const platform::Transaction& at_error_object, const platform::Text& as_error_msg);

// 0 when the transaction reports success (nothing shown); otherwise shows the report in the
// error window, waits until the user closes it and returns 1. The transaction is not changed.
short f_db_error(const platform::Transaction& at_error_object, const platform::Text& as_error_msg);
