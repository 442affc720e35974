#include "transfer/arguments.h"
#include "transfer/connection.h"
#include "transfer/exchanges.h"
#include "transfer/local_file.h"
#include "transfer/vantor.h"

using namespace vantor;

extern "C" VANTOR_API int put_file(const char* host_addr, const char* local_file_name,
                                   const char* remote_file, int option)
{
    remote_name name;
    if (host_addr == nullptr || local_file_name == nullptr ||
        !take_remote_name(remote_file, put_request, name))
        return -1;

    local_file source;
    if (!source.open_for_reading(local_file_name))
        return -5;
    socket_library library;
    if (!library.started())
        return -1;
    socket_guard sock;
    if (int failed = connect_to_server(host_addr, lookup_report::diagnose, sock); failed != 0)
        return failed;
    return run_store(sock.get(), name, option, source);
}
