#pragma once
// The SQLSTATE that an ODBC driver gave with its last failure on a statement or a connection:
// Qt SQL passes on the driver's message and native number only, and the SQLSTATE is what tells
// a lost connection (class 08) from a failing statement whatever the driver. The driver
// manager is bound at the first call, as the block fetch binds it (platform/core/dataview/odbc_calls.h).

#include <QLibrary>
#include <QVariant>
#include <functional>
#include <string>

namespace platform {

// The driver manager by the name Qt's ODBC driver links it with, so that the library already
// loaded is the one bound.
QLibrary& odbc_driver_manager();

// "" when the handle is not an ODBC one or holds no diagnostic.
std::string odbc_statement_state(const QVariant& statement_handle);
std::string odbc_connection_state(const QVariant& connection_handle);

// Asks the driver to cancel what the statement runs (from a thread other than the one waiting on
// it); nothing when the handle is not an ODBC one.
void odbc_cancel(const QVariant& statement_handle);
// The same as a function for StatementThread::Cancellable.
std::function<void()> odbc_canceller(const QVariant& statement_handle);

}  // namespace platform
