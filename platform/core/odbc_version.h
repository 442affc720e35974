#pragma once
// The ODBC driver manager this workstation runs, as support needs to hear it ("unixODBC 2.3.11",
// or the version that Windows' driver manager gives). Bound by name like the rest of the driver
// manager's calls (odbc_state.h).

#include <QString>
#include <optional>

namespace platform {

// nullopt when no driver manager can be loaded or it does not say its version.
std::optional<QString> odbc_driver_manager_version();

}  // namespace platform
