/*
 * Stores one local file on the server: it checks the arguments, opens the file, connects and hands
 * both to run_store. A file that cannot be opened fails before any network work.
 */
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
    socket_library library;
    if (!library.started())
        return VANTOR_ERR_TRANSFER;
    // Declared after library, so the socket closes before the library is released.
    socket_guard sock;
    if (int failed = connect_to_server(host_addr, lookup_report::diagnose, sock); failed != VANTOR_OK)
        return failed;
    return run_store(sock.get(), name, option, source);
}
