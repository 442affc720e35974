/*
 * Picks fixed wording for a result code, with separate wording per operation where the same code
 * means different things.
 */
#include "tools/result_meaning.h"

#include "transfer/vantor.h"

// The views point at string literals, so they stay valid after the call and need no freeing.
std::string_view result_meaning(vantor_operation op, int code)
{
    switch (code) {
    case VANTOR_OK:
        return op == vantor_operation::put ? "stored" : op == vantor_operation::get ? "fetched" : "deleted";
    case VANTOR_ERR_TRANSFER:
        return "transfer failed (connection, server answer or local file)";
    case VANTOR_ERR_CONNECT:
        return "server not reached (host lookup or connection failed)";
    case VANTOR_ERR_SERVER:
        return "the server could not carry out the request";
    case VANTOR_ERR_REFUSED:
        return op == vantor_operation::put ? "the server refused the store" : "the server refused: no such document";
    case VANTOR_ERR_LOCAL_FILE:
        return op == vantor_operation::put ? "the local file cannot be read"
                                           : "the local file exists or cannot be written";
    // A code outside the known set still gets words, so a caller can print the result
    // unconditionally.
    default:
        return "unknown result";
    }
}
