// Stores in progress on a real folder: what ends up under the name, what is left behind, and
// the early syncs that make the final one cheap.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "server/background_sync.h"
#include "server/staged_store.h"

using vantord::background_sync;
using vantord::staged_store;
using vantord::unique_fd;
namespace fs = std::filesystem;

namespace {

class folder : public testing::Test {
protected:
    folder()
    {
        std::string templ = (fs::temp_directory_path() / "vantord-store-XXXXXX").string();
        path_ = ::mkdtemp(templ.data());
    }
    ~folder() override { fs::remove_all(path_); }

    unique_fd open() const { return unique_fd(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(path_))
            names.push_back(e.path().filename().string());
        return names;
    }
    std::string content(const std::string& name) const
    {
        std::ifstream in(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path path_;
};

// Bytes that differ from block to block, so a block lost, doubled or misplaced shows.
std::string document(std::size_t size)
{
    std::string s(size, '\0');
    unsigned x = 7;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    return s;
}

// Writes in uneven pieces, as blocks of any length up to 16384 arrive.
void write_in_pieces(staged_store& store, const std::string& bytes)
{
    std::size_t done = 0;
    for (std::size_t piece = 1; done < bytes.size(); piece = piece * 7 % 16384 + 1) {
        std::size_t n = std::min(piece, bytes.size() - done);
        ASSERT_TRUE(store.write(bytes.data() + done, n));
        done += n;
    }
}

const std::size_t many_strides = 4 * background_sync::stride + 12345;

TEST_F(folder, a_store_over_many_early_syncs_arrives_whole_and_alone)
{
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync);
        std::string name = sync ? "synced.doc" : "unsynced.doc";
        std::string bytes = document(many_strides);
        staged_store store;
        ASSERT_EQ(store.begin(open(), name, sync), 0);
        write_in_pieces(store, bytes);
        EXPECT_EQ(store.bytes(), bytes.size());
        EXPECT_EQ(store.commit(false), vantor::wire_status::ok);
        EXPECT_EQ(content(name), bytes);
    }
    auto names = entries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"synced.doc", "unsynced.doc"}));
}

TEST_F(folder, a_refused_or_abandoned_store_leaves_only_what_was_there)
{
    {
        std::ofstream(path_ / "3.doc") << "the stored document";
    }
    {
        staged_store store;
        ASSERT_EQ(store.begin(open(), "3.doc"), 0);
        write_in_pieces(store, document(many_strides));
        EXPECT_EQ(store.commit(false), vantor::wire_status::refused);
    }
    {
        staged_store store;  // cut off half-way, possibly while a sync is running
        ASSERT_EQ(store.begin(open(), "4.doc"), 0);
        write_in_pieces(store, document(many_strides));
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"3.doc"});
    EXPECT_EQ(content("3.doc"), "the stored document");

    staged_store replacing;
    ASSERT_EQ(replacing.begin(open(), "3.doc"), 0);
    write_in_pieces(replacing, document(many_strides));
    EXPECT_EQ(replacing.commit(true), vantor::wire_status::ok);
    EXPECT_EQ(content("3.doc"), document(many_strides));
    EXPECT_EQ(entries(), std::vector<std::string>{"3.doc"});
}

// A pipe cannot be synced: a sync started on it fails the way a disk's failing write would.
TEST(background_sync, a_failed_early_sync_fails_the_store_and_one_starts_only_after_a_stride)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    unique_fd read_end(ends[0]), write_end(ends[1]);

    background_sync early;
    early.follow(write_end.get());
    early.advance(background_sync::stride - 1);
    EXPECT_TRUE(early.finish()) << "a sync started before a stride was written";

    early.follow(write_end.get());
    early.advance(background_sync::stride);
    EXPECT_FALSE(early.finish()) << "a failed early sync went unreported";

    // The next store starts clean.
    std::string templ = (fs::temp_directory_path() / "vantord-sync-XXXXXX").string();
    unique_fd file(::mkstemp(templ.data()));
    ASSERT_TRUE(file);
    ASSERT_EQ(::write(file.get(), "x", 1), 1);
    early.follow(file.get());
    early.advance(background_sync::stride);
    EXPECT_TRUE(early.finish());
    fs::remove(templ);
}

}  // namespace
