#include "transfer/arguments.h"
#include "transfer/connection.h"
#include "transfer/exchanges.h"
#include "transfer/local_file.h"
#include "transfer/vantor.h"

using namespace vantor;

extern "C" VANTOR_API int get_file(const char* host_addr, const char* remote_file,
                                   const char* local_file_name, int option)
{
    remote_name name;
    if (host_addr == nullptr || local_file_name == nullptr ||
        !take_remote_name(remote_file, get_request, name))
        return -1;

    socket_library library;
    if (!library.started())
        return -1;
    socket_guard sock;
    if (int failed = connect_to_server(host_addr, lookup_report::silent, sock); failed != 0)
        return failed;

    const bool keep_existing = option == 0;
    if (keep_existing) {
        local_file existing;
        if (existing.open_for_reading(local_file_name))
            return closing_exchange(sock.get(), -5);
    }
    local_file target;
    if (!target.create_or_empty(local_file_name, keep_existing))
        return closing_exchange(sock.get(), -5);

    int result = run_fetch(sock.get(), name, target);
    if (!target.close() && result == 0)
        result = -1;
    return result;
}
