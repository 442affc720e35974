/* vantor: whole-file store, fetch and delete on the record file server (TCP port 6234).
 * Every call is self-contained and blocking. Calls share one static message buffer, so they
 * must not overlap: the caller serialises them. Results are the vantor_result codes below.
 *
 * A dead server or a pulled cable never holds a call for ever: a connection not made within
 * VANTOR_CONNECT_TIMEOUT_SECONDS fails as a refused one does (VANTOR_ERR_CONNECT), and a send or receive
 * on which not one byte moves for VANTOR_STALL_TIMEOUT_SECONDS fails as any failed transfer
 * does (VANTOR_ERR_TRANSFER). Every byte that moves starts the stall limit anew, so a slow transfer that keeps
 * moving is never cut, however long it takes. */
#ifndef VANTOR_H
#define VANTOR_H

#define VANTOR_CONNECT_TIMEOUT_SECONDS 15
#define VANTOR_STALL_TIMEOUT_SECONDS 60

/* The results of put_file, get_file and delete_file (the functions return them as int; the
 * values are fixed: callers store and compare them as plain numbers). */
enum vantor_result {
    VANTOR_OK = 0,
    /* A send or receive failed, the server answered a data message or the closing exchange
     * negatively, a fetch ended with a bad final reply, or reading the local file failed. */
    VANTOR_ERR_TRANSFER = -1,
    /* The host name lookup or the connection failed. */
    VANTOR_ERR_CONNECT = -2,
    /* The server could not carry out the request (it answered -2). */
    VANTOR_ERR_SERVER = -3,
    /* The server refused the store or the fetch (it answered -1); delete_file reports its
     * refusal as VANTOR_ERR_TRANSFER. */
    VANTOR_ERR_REFUSED = -4,
    /* put_file: the local file cannot be opened for reading; get_file: option 0 and the local
     * file exists, or it cannot be created or emptied. */
    VANTOR_ERR_LOCAL_FILE = -5
};

#if defined(_WIN32)
#if defined(VANTOR_BUILDING)
#define VANTOR_API __declspec(dllexport)
#else
#define VANTOR_API __declspec(dllimport)
#endif
#else
#define VANTOR_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Stores local_file on the server as remote_file; option travels to the server unchanged
 * (vantord: 0 refuses to replace an existing file). */
VANTOR_API int put_file(const char* host_addr, const char* local_file, const char* remote_file, int option);

/* Fetches remote_file into local_file; option 0 refuses to touch an existing local file. */
VANTOR_API int get_file(const char* host_addr, const char* remote_file, const char* local_file, int option);

VANTOR_API int delete_file(const char* host_addr, const char* remote_file);

#ifdef __cplusplus
}
#endif

#endif
