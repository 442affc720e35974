// vantor-cli: one call of libvantor from a shell, for checking a record file server (the
// commands and options: usage_text). Prints the result code and its meaning; exits 0 only when
// the result is 0, 2 when the command line cannot be used.
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#include <sys/stat.h>

#include "tools/gbk_arguments.h"
#include "tools/option_table.h"
#include "tools/result_meaning.h"
#include "transfer/codec.h"
#include "transfer/vantor.h"

namespace {

// Filled by the apply functions of option_table during the parse and read by run afterwards.
struct settings {
    bool no_overwrite = false;
    // Tells --option 0 from no --option at all, which the value alone cannot, so that run can
    // refuse it for the other commands.
    bool option_given = false;
    int option = 0;  // put: without --option an existing document is never replaced (vantord reads 0 so)
};

// The apply functions hold a reference to s, so s must outlive the returned table.
std::vector<command_line::option> option_table(settings& s)
{
    return {
        {"no-overwrite",
         0,
         nullptr,
         "get: leave an existing LOCAL alone (result -5)",
         {},
         [&s](std::string_view) {
             s.no_overwrite = true;
             return std::optional<std::string>();
         }},
        {"option",
         0,
         "N",
         "put: 0 (the default) never replaces a document on the server; any other\n"
         "value replaces it",
         {},
         [&s](std::string_view v) -> std::optional<std::string> {
             auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), s.option);
             // The number must take up the whole text: "5x" is refused although from_chars has
             // already put 5 in s.option. A negative number is accepted.
             if (v.empty() || ec != std::errc() || end != v.data() + v.size())
                 return "--option needs a whole number, not \"" + std::string(v) + "\"";
             s.option_given = true;
             return std::nullopt;
         }},
        {"help", 'h', nullptr, "show this text", {}, [](std::string_view) { return std::optional<std::string>(); }},
        {"version", 0, nullptr, "show the version", {}, [](std::string_view) { return std::optional<std::string>(); }},
    };
}

std::string usage_text()
{
    // Only gives the table something to refer to; making the text calls no apply function.
    settings defaults;
    return "usage: vantor-cli get HOST REMOTE LOCAL [--no-overwrite]\n"
           "       vantor-cli put HOST LOCAL REMOTE [--option N]\n"
           "       vantor-cli delete HOST REMOTE\n"
           "       vantor-cli --help | --version\n"
           "Runs one call of libvantor against the record file server HOST (an IPv4 or IPv6\n"
           "address or a host name; TCP port " +
           std::to_string(vantor::TRANSFER_PORT) +
           ") and prints its result code and meaning; exits\n"
           "0 when the result is 0, 1 when it is not, 2 when the command line cannot be used.\n"
           "REMOTE is a name on the server (D:\\MRDATA\\78\\1.doc), sent as GBK; LOCAL is a file\n"
           "here. A get that fails removes the LOCAL file it created.\n" +
           command_line::option_lines(option_table(defaults));
}

// Returns the exit status, so that a caller can report and leave in one statement. The message
// goes to stderr, which keeps stdout for results and requested text.
int usage_error(const std::string& why)
{
    std::fprintf(stderr, "vantor-cli: %s (vantor-cli --help lists the commands)\n", why.c_str());
    return 2;
}

#if !defined(_WIN32)
// The remote name as the server takes it: GBK, converted from what the shell typed.
bool remote_name_in_gbk(char*& name, std::string& storage)
{
    // After a conversion name points into storage, so storage must live as long as name is used.
    // In the other cases name is left as typed and can still be printed.
    switch (locale_to_gbk(name, storage)) {
    case gbk_conversion::converted:
        name = storage.data();
        return true;
    case gbk_conversion::not_in_gbk:
        std::fprintf(stderr,
                     "vantor-cli: the remote name %s has characters that GBK cannot hold; "
                     "the record server takes GBK names only\n",
                     name);
        return false;
    case gbk_conversion::not_locale_text:
        std::fprintf(stderr, "vantor-cli: the remote name is not %s text (the locale's encoding)\n",
                     locale_encoding().c_str());
        return false;
    case gbk_conversion::no_converter:
        break;
    }
    std::fprintf(stderr, "vantor-cli: this system cannot convert %s to GBK (iconv)\n", locale_encoding().c_str());
    return false;
}
#endif

int report(vantor_operation op, int code)
{
    std::string_view meaning = result_meaning(op, code);
    // The precision bounds the text because a string_view need not end in a zero byte.
    std::printf("%d %.*s\n", code, static_cast<int>(meaning.size()), meaning.data());
    return code == VANTOR_OK ? 0 : 1;
}

bool exists(const char* path)
{
#if defined(_WIN32)
    struct _stat64 st;
    return ::_stat64(path, &st) == 0;
#else
    struct stat st;
    // lstat looks at a link itself, so a link whose target is missing still counts as existing and
    // fetch will not remove it.
    return ::lstat(path, &st) == 0;
#endif
}

int fetch(const std::string& host, const std::string& remote, const std::string& local, int option)
{
    // Must be asked before get_file: afterwards a file the call created could not be told from one
    // that was there already.
    const bool existed = exists(local.c_str());
    const int result = get_file(host.c_str(), remote.c_str(), local.c_str(), option);
    // What a failed fetch wrote is no document; one that was there before is the user's.
    if (result != VANTOR_OK && !existed)
        std::remove(local.c_str());
    return result;
}

// Checks the command line in full, then converts the remote name, and only then makes the one
// library call. Everything that returns 2 therefore does so before the server is contacted.
int run(int argc, char** argv)
{
    settings s;
    // The table is a temporary that ends with this statement; what the options set stays in s.
    command_line::parsed command = command_line::parse(argc, argv, option_table(s));
    switch (command.what) {
    case command_line::outcome::usage_error:
        return usage_error(command.error);
    case command_line::outcome::help:
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    case command_line::outcome::version:
        std::puts("vantor-cli " QUORLIN_VERSION);
        return 0;
    case command_line::outcome::run:
        break;
    }
    std::vector<std::string>& words = command.operands;
    if (words.empty())
        return usage_error("no command given (get, put or delete)");
    const std::string& verb = words[0];
    // The count includes the command word itself, and 0 marks an unknown command. "get HOST
    // REMOTE" has 3 words where 4 are wanted, so the message says that get takes 3 arguments, not
    // 2.
    const std::size_t wanted = verb == "delete" ? 3 : verb == "get" || verb == "put" ? 4 : 0;
    if (wanted == 0)
        return usage_error("unknown command " + verb);
    if (words.size() != wanted)
        return usage_error(verb + " takes " + std::to_string(wanted - 1) + " arguments, not " +
                           std::to_string(words.size() - 1));
    // The table is the same for every command, so the parse accepts either option with any of
    // them; which one belongs where is decided here.
    if (s.no_overwrite && verb != "get")
        return usage_error("--no-overwrite is for get only");
    if (s.option_given && verb != "put")
        return usage_error("--option is for put only");
    // Where the remote name stands: get and delete HOST REMOTE ..., put HOST LOCAL REMOTE.
    std::string& remote = words[verb == "put" ? 3 : 2];
#if !defined(_WIN32)
    std::string gbk;
    char* name = remote.data();
    if (!remote_name_in_gbk(name, gbk))
        return 2;
    // Copies the converted bytes back into words, so the calls below use the GBK name on either
    // platform; on Windows wmain has already converted every argument.
    remote = name;
#endif
    // For get the option is 0 to leave an existing LOCAL alone and 1 to replace it.
    if (verb == "get")
        return report(vantor_operation::get, fetch(words[1], remote, words[3], s.no_overwrite ? 0 : 1));
    if (verb == "put")
        return report(vantor_operation::put, put_file(words[1].c_str(), words[2].c_str(), remote.c_str(), s.option));
    // Only delete is left, as any other word was refused when wanted was 0.
    return report(vantor_operation::remove, delete_file(words[1].c_str(), remote.c_str()));
}

}  // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> arguments;
    int bad = 0;
    if (!gbk_arguments(argc, argv, arguments, bad)) {
        // bad counts from 0 with the program's name, so 1 is the first argument the user typed.
        std::fprintf(stderr, "vantor-cli: argument %d has characters GBK cannot hold\n", bad);
        return 2;
    }
    // These point into arguments, which must stay unchanged while run uses them. The closing null
    // pointer is not counted in argc.
    std::vector<char*> pointers;
    for (std::string& a : arguments)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    return run(argc, pointers.data());
}
#else
int main(int argc, char** argv)
{
    // Must come before run: a program starts in the "C" locale, and until this call nl_langinfo
    // would report that locale's encoding instead of the user's.
    std::setlocale(LC_CTYPE, "");
    return run(argc, argv);
}
#endif
