// The library's local files on Windows: nobody reads a document while it is being fetched, a
// document being stored may stay open elsewhere, no child program inherits a file, the fetched
// file is its owner's alone, and GBK names reach the file system as the characters they are.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>

#include <filesystem>

#include "transfer/owner_only_security.h"
#include "tests/support/scripted_server.h"
#include "tests/support/temp_dir.h"
#include "transfer/vantor.h"

using namespace vantor_test;

namespace {

const std::string doc = "D:\\MRDATA\\1.doc";

class handle_guard {
public:
    explicit handle_guard(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    handle_guard(const handle_guard&) = delete;
    handle_guard& operator=(const handle_guard&) = delete;
    ~handle_guard() { reset(); }
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    void reset(HANDLE h = INVALID_HANDLE_VALUE)
    {
        if (valid())
            ::CloseHandle(h_);
        h_ = h;
    }

private:
    HANDLE h_;
};

// Opens path as another program would; share is what that program lets others do meanwhile.
HANDLE open_as_another(const std::wstring& path, DWORD access, DWORD share)
{
    return ::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

TEST(windows_files, nobody_opens_a_document_while_it_is_fetched)
{
    temp_dir dir;
    std::string local = dir.file("doc");
    DWORD error_mid_fetch = 0;
    bool opened_mid_fetch = true;
    auto try_to_read = [&] {
        handle_guard h(open_as_another(dir.path() / "doc", GENERIC_READ, share_all));
        opened_mid_fetch = h.valid();
        error_mid_fetch = ::GetLastError();
    };
    scripted_server server("127.61.12.10", {status(0), data(0, "first half "),
                                            acted(try_to_read, data(0, "second half")), data(1, ""), status(0)});
    EXPECT_EQ(get_file("127.61.12.10", doc.c_str(), local.c_str(), 1), 0);
    server.finish();
    EXPECT_FALSE(opened_mid_fetch);
    EXPECT_EQ(error_mid_fetch, DWORD{ERROR_SHARING_VIOLATION});
    {
        // Once the fetch is over nobody holds the document any more.
        handle_guard after(open_as_another(dir.path() / "doc", GENERIC_READ, 0));
        EXPECT_TRUE(after.valid());
    }
    EXPECT_EQ(read_file(local), "first half second half");
}

TEST(windows_files, a_document_being_stored_stays_open_to_others)
{
    temp_dir dir;
    std::string local = dir.file("doc");
    write_file(local, "stored");
    bool opened_mid_store = false;
    auto open_it = [&] {
        handle_guard h(open_as_another(dir.path() / "doc", GENERIC_READ | GENERIC_WRITE, share_all));
        opened_mid_store = h.valid();
    };
    scripted_server server("127.61.12.11", {status(0), acted(open_it, status(0)), status(0), status(0)});
    EXPECT_EQ(put_file("127.61.12.11", local.c_str(), doc.c_str(), 1), 0);
    server.finish();
    EXPECT_TRUE(opened_mid_store);
    EXPECT_EQ(server.messages()[1], block("stored"));
}

struct held_case {
    const char* label;
    const char* address;
    char operation;  // 'p' stores the held file, 'g' fetches into it
    DWORD share;  // what the holder lets others do
    int result;
};

class held_open : public testing::TestWithParam<held_case> {};

TEST_P(held_open, a_local_file_someone_holds)
{
    const held_case& c = GetParam();
    temp_dir dir;
    std::string local = dir.file("held");
    write_file(local, "held content");
    handle_guard holder(open_as_another(dir.path() / "held", GENERIC_READ | GENERIC_WRITE, c.share));
    ASSERT_TRUE(holder.valid());
    scripted_server server(c.address, {status(0), data(0, "new"), data(1, ""), status(0)});
    int result = c.operation == 'p' ? put_file(c.address, local.c_str(), doc.c_str(), 1)
                                    : get_file(c.address, doc.c_str(), local.c_str(), 1);
    server.finish();
    holder.reset();
    EXPECT_EQ(result, c.result);
    if (c.operation == 'g' && c.result == -5) {
        EXPECT_EQ(server.messages(), std::vector<std::string>{close_request()});
        EXPECT_EQ(read_file(local), "held content");
    }
}

INSTANTIATE_TEST_SUITE_P(
    table, held_open,
    testing::Values(held_case{"store_of_file_held_without_sharing", "127.61.12.20", 'p', 0, -5},
                    held_case{"fetch_into_file_held_without_sharing", "127.61.12.21", 'g', 0, -5},
                    held_case{"fetch_into_file_held_for_reading_only", "127.61.12.22", 'g', FILE_SHARE_READ, -5},
                    // Even a holder that shares everything keeps its document: the fetch
                    // shares nothing, so it never writes under someone's feet.
                    held_case{"fetch_into_file_held_even_with_full_sharing", "127.61.12.23", 'g', share_all, -5}),
    [](const auto& info) { return std::string(info.param.label); });

std::wstring child_program()
{
    wchar_t self[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return (std::filesystem::path(std::wstring(self, n)).parent_path() / L"transfer_windows_child.exe").wstring();
}

// A child started with inheritance on while the fetch runs; it lives until its input closes.
class inheriting_child {
public:
    bool start()
    {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE read_end = nullptr;
        HANDLE write_end = nullptr;
        if (!::CreatePipe(&read_end, &write_end, &inheritable, 0))
            return false;
        handle_guard child_input(read_end);
        input_.reset(write_end);
        ::SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = read_end;
        startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        std::wstring program = child_program();
        std::wstring command = L"\"" + program + L"\"";
        PROCESS_INFORMATION info{};
        if (!::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                              &info))
            return false;
        ::CloseHandle(info.hThread);
        process_.reset(info.hProcess);
        return true;
    }
    // Closes the child's input and waits, at most ten seconds, for it to end.
    bool stop()
    {
        input_.reset();
        return process_.valid() && ::WaitForSingleObject(process_.get(), 10000) == WAIT_OBJECT_0;
    }
    ~inheriting_child() { stop(); }

private:
    handle_guard input_;
    handle_guard process_;
};

TEST(windows_files, child_programs_inherit_no_local_file)
{
    temp_dir dir;
    std::string local = dir.file("doc");
    inheriting_child child;
    bool started = false;
    scripted_server server(
        "127.61.12.12", {status(0), acted([&] { started = child.start(); }, data(0, "abc")), data(1, ""), status(0)});
    EXPECT_EQ(get_file("127.61.12.12", doc.c_str(), local.c_str(), 1), 0);
    server.finish();
    ASSERT_TRUE(started);
    // With the child still alive, the file must be free: nobody else holds a handle to it.
    handle_guard exclusive(open_as_another(dir.path() / "doc", GENERIC_READ | GENERIC_WRITE, 0));
    EXPECT_TRUE(exclusive.valid());
    EXPECT_TRUE(child.stop());
}

// The current user's SID, as the process token names it.
std::vector<unsigned char> current_user_sid()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    handle_guard guard(token);
    unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    if (!::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size))
        return {};
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
    auto* bytes = static_cast<unsigned char*>(sid);
    return {bytes, bytes + ::GetLengthSid(sid)};
}

// What the owner-only descriptor must say: protected from the folder's entries, and one entry
// that lets the current user alone read, write and delete.
void expect_owner_only(PSECURITY_DESCRIPTOR descriptor)
{
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    BOOL present = FALSE;
    BOOL defaulted = TRUE;
    PACL dacl = nullptr;
    ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    ASSERT_TRUE(present);
    ASSERT_NE(dacl, nullptr);  // a null DACL would grant everybody everything
    ASSERT_EQ(dacl->AceCount, 1);
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(::GetAce(dacl, 0, reinterpret_cast<void**>(&ace)));
    EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(ace->Mask, DWORD{0x13019F});
    std::vector<unsigned char> user = current_user_sid();
    ASSERT_FALSE(user.empty());
    EXPECT_TRUE(::EqualSid(&ace->SidStart, user.data()));
}

TEST(windows_files, new_files_get_a_descriptor_for_their_owner_alone)
{
    vantor::owner_only_security security;
    SECURITY_ATTRIBUTES* attributes = security.attributes();
    ASSERT_NE(attributes, nullptr);
    EXPECT_FALSE(attributes->bInheritHandle);
    expect_owner_only(attributes->lpSecurityDescriptor);
}

// Wine maps file security to Unix modes and keeps no descriptor of its own, so there the file
// cannot show what it was created with; the descriptor itself is tested above.
bool under_wine()
{
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(windows_files, a_fetched_file_is_for_its_owner_alone)
{
    if (under_wine())
        GTEST_SKIP() << "wine keeps no security descriptor on files";
    temp_dir dir;
    std::string local = dir.file("doc");
    scripted_server server("127.61.12.13", {status(0), data(0, "secret"), data(1, ""), status(0)});
    ASSERT_EQ(get_file("127.61.12.13", doc.c_str(), local.c_str(), 1), 0);
    server.finish();

    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring path = (dir.path() / "doc").wstring();
    ASSERT_EQ(::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                      nullptr, nullptr, &descriptor),
              DWORD{ERROR_SUCCESS});
    struct local_free {
        PSECURITY_DESCRIPTOR d;
        ~local_free() { ::LocalFree(d); }
    } release{descriptor};
    expect_owner_only(descriptor);
}

struct name_case {
    const char* label;
    const char* address;  // the fetch's server
    const char* store_address;  // the store's
    std::string gbk;  // the name the caller passes, as GBK bytes
    std::wstring expected;  // the name the file system shows
};

class gbk_names : public testing::TestWithParam<name_case> {};

TEST_P(gbk_names, reach_the_file_system_as_their_characters)
{
    const name_case& c = GetParam();
    temp_dir dir;
    std::string fetched = dir.path().string() + "\\" + c.gbk;
    scripted_server server(c.address, {status(0), data(0, "doc"), data(1, ""), status(0)});
    ASSERT_EQ(get_file(c.address, doc.c_str(), fetched.c_str(), 1), 0);
    std::filesystem::path wide = dir.path() / c.expected;
    EXPECT_TRUE(std::filesystem::exists(wide));
    std::error_code ignored;
    EXPECT_EQ(std::filesystem::file_size(wide, ignored), 3u);
    server.finish();

    // And a store reads the same file under the same bytes.
    scripted_server store_server(c.store_address, {status(0), status(0), status(0), status(0)});
    EXPECT_EQ(put_file(c.store_address, fetched.c_str(), doc.c_str(), 1), 0);
    store_server.finish();
    ASSERT_GE(store_server.messages().size(), 2u);
    EXPECT_EQ(store_server.messages()[1], block("doc"));
}

INSTANTIATE_TEST_SUITE_P(table, gbk_names,
                         testing::Values(name_case{"chinese", "127.61.12.30", "127.61.12.33", "\xB2\xA1\xC0\xFA.doc",
                                                   L"\u75C5\u5386.doc"},
                                         name_case{"latin", "127.61.12.31", "127.61.12.34", "mr_view", L"mr_view"},
                                         name_case{"mixed", "127.61.12.32", "127.61.12.35",
                                                   "3\xBA\xC5\xB4\xB2 2024.doc", L"3\u53F7\u5E8A 2024.doc"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(windows_files, bytes_that_are_not_gbk_open_nothing)
{
    temp_dir dir;
    // 0xFF never starts a GBK character; 0x7F never ends one.
    struct bad_name {
        const char* address;
        std::string bytes;
    };
    for (const bad_name& bad : {bad_name{"127.61.12.40", "\xFF.doc"}, bad_name{"127.61.12.41", "\x81\x7F.doc"}}) {
        std::string path = dir.path().string() + "\\" + bad.bytes;
        scripted_server server(bad.address, {status(0)});
        EXPECT_EQ(get_file(bad.address, doc.c_str(), path.c_str(), 1), -5) << bad.bytes;
        server.finish();
        EXPECT_EQ(put_file(bad.address, path.c_str(), doc.c_str(), 1), -5) << bad.bytes;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
