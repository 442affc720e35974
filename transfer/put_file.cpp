#include "transfer/arguments.h"
#include "transfer/connection.h"
#include "transfer/exchanges.h"
#include "transfer/local_file.h"
#include "transfer/vantor.h"

using namespace vantor;

extern "C" VANTOR_API int put_file(const char* host_addr, const char* local_file_name, const char* remote_file,
                                   int option)
{
    remote_name name;
    if (host_addr == nullptr || local_file_name == nullptr || !take_remote_name(remote_file, put_request, name))
        return VANTOR_ERR_TRANSFER;

    local_file source;
    if (!source.open_for_reading(local_file_name))
        return VANTOR_ERR_LOCAL_FILE;
    server_connection server;
    if (int failed = server.open(host_addr, lookup_report::diagnose); failed != VANTOR_OK)
        return failed;
    return run_store(server.get(), name, option, source);
}
