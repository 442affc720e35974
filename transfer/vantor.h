/* vantor: whole-file store, fetch and delete on the record file server (TCP port 6234).
 * Every call is self-contained and blocking. Calls share one static message buffer, so they
 * must not overlap: the caller serialises them. Results are 0 or a negative code. */
#ifndef VANTOR_H
#define VANTOR_H

#if defined(_WIN32)
#  if defined(VANTOR_BUILDING)
#    define VANTOR_API __declspec(dllexport)
#  else
#    define VANTOR_API __declspec(dllimport)
#  endif
#else
#  define VANTOR_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Stores local_file on the server as remote_file; option travels to the server unchanged
 * (vantord: 0 refuses to replace an existing file). */
VANTOR_API int put_file(const char* host_addr, const char* local_file,
                        const char* remote_file, int option);

/* Fetches remote_file into local_file; option 0 refuses to touch an existing local file. */
VANTOR_API int get_file(const char* host_addr, const char* remote_file,
                        const char* local_file, int option);

VANTOR_API int delete_file(const char* host_addr, const char* remote_file);

#ifdef __cplusplus
}
#endif

#endif
