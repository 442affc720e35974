// One vantord session reading any client byte stream (its message reader, its requests, its
// stores in a real folder). Whatever the client sends, nothing may appear outside the served
// root, and no temporary file of a store may be left behind once the session has ended.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "fuzz/oracle.h"
#include "fuzz/scratch_folder.h"
#include "server/audit_log.h"
#include "server/path_mapping.h"
#include "server/local_store.h"
#include "server/session.h"
#include "server/unique_fd.h"

namespace {

namespace fs = std::filesystem;

// The served root and a file beside it that no session may touch.
struct served_folders {
    fuzz::scratch_folder scratch{"vantord"};
    fs::path root = scratch.path() / "root";
    fs::path outside = scratch.path() / "outside";
    served_folders()
    {
        fs::create_directory(root);
        std::FILE* f = std::fopen(outside.c_str(), "w");
        std::fputs("untouched", f);
        std::fclose(f);
    }
};

void check_nothing_escaped(const served_folders& folders)
{
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(folders.scratch.path())) {
        ++entries;
        fuzz::check(entry.path() == folders.root || entry.path() == folders.outside, "nothing beside the root");
    }
    fuzz::check(entries == 2, "root and the file beside it are still there");
    fuzz::check(fs::file_size(folders.outside) == 9, "the file beside the root is untouched");
    for (const auto& entry : fs::recursive_directory_iterator(folders.root)) {
        fuzz::check(!entry.path().filename().string().starts_with(vantord::staging_prefix),
                    "no temporary store left behind");
        fuzz::check(!entry.is_symlink(), "no link made");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const served_folders folders;
    static std::FILE* discard = std::fopen("/dev/null", "w");
    static vantord::audit_log log(discard);

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return 0;
    vantord::unique_fd server(pair[0]);
    vantord::unique_fd client(pair[1]);
    if (::write(client.get(), data, size) != ssize_t(size))
        return 0;  // more than the socket holds: longer than any input fuzz/run makes
    ::shutdown(client.get(), SHUT_WR);

    // The replies are read away as they come, so a session sending many never blocks.
    std::thread reader([fd = client.get()] {
        char chunk[65536];
        while (::read(fd, chunk, sizeof chunk) > 0) {}
    });
    const vantord::unique_fd root(::open(folders.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    vantord::local_store documents(root.get(), folders.root, false);
    vantord::session(server.get(), "fuzz", vantord::served_root{&documents}, log).run();
    server.reset(-1);
    reader.join();

    check_nothing_escaped(folders);
    for (const auto& entry : fs::directory_iterator(folders.root))
        fs::remove_all(entry.path());
    return 0;
}
