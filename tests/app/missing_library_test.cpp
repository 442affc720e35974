// The program run where no libvantor can be found: this test's executable lies in a folder of
// its own, without the library beside it or in ../lib. Binding a function is then a run-time
// error naming the library and the function, raised at every call, never a crash.
#include "globals/mr.h"
#include "globals/runtime_error.h"

#include <QLibrary>
#include <gtest/gtest.h>

#include <string>

using platform::Text;

TEST(vantor_functions, without_the_library_every_call_is_a_run_time_error_naming_it)
{
    ASSERT_FALSE(QLibrary(QStringLiteral("vantor"), 1).load()) << "a libvantor is installed on this machine";
    struct Case {
        const char* what;
        short (*call)();
        const char* prefix;
    };
    const Case cases[] = {
        {"get_file", [] { return get_file(Text("127.0.0.254"), Text("X:\\none.doc"), Text("f"), 1); },
         "无法调用程序库vantor的函数get_file: "},
        {"get_file again", [] { return get_file(Text("127.0.0.254"), Text("X:\\none.doc"), Text("f"), 1); },
         "无法调用程序库vantor的函数get_file: "},
        {"put_file", [] { return put_file(Text("127.0.0.254"), Text("f"), Text("X:\\none.doc"), 0); },
         "无法调用程序库vantor的函数put_file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string message;
        try {
            c.call();
            ADD_FAILURE() << "the call returned";
        } catch (const mr_runtime_error& e) {
            message = e.what();
        }
        EXPECT_EQ(message.rfind(c.prefix, 0), 0u) << message;
        EXPECT_GT(message.size(), std::string(c.prefix).size()) << "the loader's reason follows";
    }
}
