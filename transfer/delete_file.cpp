#include "transfer/arguments.h"
#include "transfer/connection.h"
#include "transfer/exchanges.h"
#include "transfer/vantor.h"

using namespace vantor;

extern "C" VANTOR_API int delete_file(const char* host_addr, const char* remote_file)
{
    remote_name name;
    if (host_addr == nullptr || !take_remote_name(remote_file, delete_request, name))
        return VANTOR_ERR_TRANSFER;

    server_connection server;
    if (int failed = server.open(host_addr, lookup_report::diagnose); failed != VANTOR_OK)
        return failed;
    return run_delete(server.get(), name);
}
