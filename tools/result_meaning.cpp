#include "tools/result_meaning.h"

std::string_view result_meaning(vantor_operation op, int code)
{
    switch (code) {
    case 0:
        return op == vantor_operation::put   ? "stored"
               : op == vantor_operation::get ? "fetched"
                                             : "deleted";
    case -1:
        return "transfer failed (connection, server answer or local file)";
    case -2:
        return "server not reached (host lookup or connection failed)";
    case -3:
        return "the server could not carry out the request";
    case -4:
        return op == vantor_operation::put ? "the server refused the store"
                                           : "the server refused: no such document";
    case -5:
        return op == vantor_operation::put ? "the local file cannot be read"
                                           : "the local file exists or cannot be written";
    default:
        return "unknown result";
    }
}
