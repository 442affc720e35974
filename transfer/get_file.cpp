#include "transfer/arguments.h"
#include "transfer/connection.h"
#include "transfer/exchanges.h"
#include "transfer/local_file.h"
#include "transfer/vantor.h"

using namespace vantor;

extern "C" VANTOR_API int get_file(const char* host_addr, const char* remote_file, const char* local_file_name,
                                   int option)
{
    remote_name name;
    if (host_addr == nullptr || local_file_name == nullptr || !take_remote_name(remote_file, get_request, name))
        return VANTOR_ERR_TRANSFER;

    server_connection server;
    if (int failed = server.open(host_addr, lookup_report::silent); failed != VANTOR_OK)
        return failed;

    const bool keep_existing = option == 0;
    if (keep_existing) {
        local_file existing;
        if (existing.open_for_reading(local_file_name))
            return closing_exchange(server.get(), VANTOR_ERR_LOCAL_FILE);
    }
    local_file target;
    if (!target.create_or_empty(local_file_name, keep_existing))
        return closing_exchange(server.get(), VANTOR_ERR_LOCAL_FILE);

    int result = run_fetch(server.get(), name, target);
    if (!target.close() && result == VANTOR_OK)
        result = VANTOR_ERR_TRANSFER;
    return result;
}
