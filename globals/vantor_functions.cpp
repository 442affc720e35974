// put_file and get_file of the application object, bound to the library "vantor" at first call.
#include "globals/mr.h"
#include "globals/runtime_error.h"
#include "platform/core/external_library.h"

#include <string>

namespace {

// The library takes and returns 32-bit integers; every value that passes (option 0 or 1,
// results VANTOR_OK to VANTOR_ERR_LOCAL_FILE) means the same in the program's 16 bits.
using transfer_function = int(const char*, const char*, const char*, int);

platform::ExternalLibrary& vantor()
{
    // libvantor.so.1, the name the library's package provides (vantor.dll on Windows).
    static platform::ExternalLibrary library(QStringLiteral("vantor"), 1);
    return library;
}

transfer_function* bind(const char* name)
{
    auto* function = vantor().function<transfer_function>(name);
    if (!function)
        throw mr_runtime_error(std::string("无法调用程序库vantor的函数") + name + ": " +
                               vantor().error().toStdString());
    return function;
}

}  // namespace

short put_file(const platform::Text& host_addr, const platform::Text& local_file, const platform::Text& remote_file,
               short option)
{
    static transfer_function* function = bind("put_file");
    return static_cast<short>(function(host_addr.c_str(), local_file.c_str(), remote_file.c_str(), option));
}

short get_file(const platform::Text& host_addr, const platform::Text& remote_file, const platform::Text& local_file,
               short option)
{
    static transfer_function* function = bind("get_file");
    return static_cast<short>(function(host_addr.c_str(), remote_file.c_str(), local_file.c_str(), option));
}
