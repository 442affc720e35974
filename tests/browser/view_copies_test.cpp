// The local copies of reads: each a new file of its own in a folder that is the user's alone; a
// folder or a name that is not ours is refused and nothing outside the folder is touched; copies
// go with their read unless kept, kept ones once neither the pane nor the word processor shows
// them or the documents are closed, and what an earlier run left at the next start.
#include "browser/mr_view_copies.h"
#include "platform/core/private_folder.h"
#include "tests/support/file_mode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using browser_test::mode_of;

namespace {

// A file that cannot be opened gives "(none)" rather than empty bytes, so a missing file and an
// empty one fail a comparison differently.
QByteArray bytes_of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// Opening with WriteOnly creates the file or empties an existing one, and the QFile closes at the
// end of the function, so the bytes are on disk before the caller goes on. A failed ASSERT returns
// from this helper alone; the calling test continues.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// QDir leaves out dangling links, pipes and other special files unless System is given, and dot
// names unless Hidden is. Without these flags a stray entry could go unseen by the tests that
// compare the whole list.
QStringList names_in(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The session's runtime folder and the user's cache redirected into folders of the test's;
// `outside` stands for everything else.
struct Cache {
    // The environment must be changed before an mr_view_copies is built, so each test declares its
    // Cache first. Destruction runs in reverse: the copies clean up while the folders still exist
    // and the variables still point at them.
    Cache() : old_(qgetenv("XDG_CACHE_HOME")), old_runtime_(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    }
    // The variables are put back in the body, before the temporary folders are deleted as members,
    // so the environment does not name a folder that is already gone.
    ~Cache()
    {
        qputenv("XDG_CACHE_HOME", old_);
        qputenv("XDG_RUNTIME_DIR", old_runtime_);
    }
    // This is the path alone. Nothing is created here, so a test can plant something at it or
    // leave the place empty for mr_view_copies to fill.
    QString quorlin() const { return home.filePath(QStringLiteral("quorlin")); }
    QTemporaryDir home;  // the runtime folder
    QTemporaryDir cache;
    QTemporaryDir outside;
    QByteArray old_;
    QByteArray old_runtime_;
};

// What the private folder holds beside the runs' own folders and locks.
QStringList apart_from_runs(const QString& folder)
{
    QStringList names = names_in(folder);
    // The prefix covers a run's folder and its lock alike, so a test can compare the rest of the
    // listing without knowing the current run's name.
    names.removeIf([](const QString& name) { return name.startsWith(QStringLiteral("run-")); });
    return names;
}

}  // namespace

TEST(view_copies, each_read_has_a_new_file_of_its_own_for_the_owner_alone)
{
    Cache cache;
    ::umask(022);
    // Under the umask of 022 just set, a folder asked for with 0777 would end up 0755 and a file
    // asked for with 0666 would end up 0644. The 0700 and 0600 expected below therefore cannot
    // come from default modes.
    mr_view_copies copies;
    // Checked before the first make(): constructing the object is enough to create the folder.
    EXPECT_EQ(mode_of(cache.quorlin()), 0700u) << "made for the owner alone";
    mr_view_copy first = copies.make();
    mr_view_copy second = copies.make();
    ASSERT_TRUE(first.made()) << first.refusal().toStdString();
    ASSERT_TRUE(second.made()) << second.refusal().toStdString();
    EXPECT_TRUE(first.refusal().isEmpty());
    const QString a = QFile::decodeName(first.file().c_str());
    const QString b = QFile::decodeName(second.file().c_str());
    EXPECT_NE(a, b);
    for (const QString& file : {a, b}) {
        // The layout has two levels: the private folder holds the run's folder, and that holds the
        // copies.
        EXPECT_EQ(QFileInfo(file).path(), copies.run_folder());
        EXPECT_EQ(QFileInfo(copies.run_folder()).path(), cache.quorlin());
        EXPECT_EQ(mode_of(copies.run_folder()), 0700u);
        EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("mr_view-"))) << file.toStdString();
        EXPECT_EQ(mode_of(file), 0600u);
        // The file already exists, empty, when make() returns, so its name is taken before a read
        // writes to it.
        EXPECT_EQ(QFileInfo(file).size(), 0);
    }
}

TEST(view_copies, a_copy_goes_with_its_read_unless_kept_and_kept_ones_when_the_documents_close)
{
    Cache cache;
    // Declared outside the block so that the path can still be checked after the copies object has
    // been destroyed.
    QString kept_file;
    {
        mr_view_copies copies;
        QString failed_file;
        {
            // This copy is never handed to keep_shown, so its destructor removes the file at the
            // end of the inner block, even though bytes have been written to it.
            mr_view_copy failed = copies.make();
            failed_file = QFile::decodeName(failed.file().c_str());
            write(failed_file, "half a docu");
        }
        EXPECT_FALSE(QFile::exists(failed_file)) << "a read that did not succeed leaves no copy";

        mr_view_copy read = copies.make();
        kept_file = QFile::decodeName(read.file().c_str());
        write(kept_file, "the document");
        // The copy is moved in, so the duty to remove the file passes from the read to the copies
        // object. The returned path is the handle by which the file is later let go.
        EXPECT_EQ(copies.keep_shown(std::move(read)), platform::Text(QFile::encodeName(kept_file).toStdString()));
        EXPECT_EQ(bytes_of(kept_file), "the document") << "kept while it may be on screen";

        mr_view_copy moved_from = copies.make();
        mr_view_copy moved_to = std::move(moved_from);
        EXPECT_TRUE(moved_to.made());
        // A moved-from copy no longer counts as made, which leaves one object answerable for the
        // file.
        EXPECT_FALSE(moved_from.made());

        copies.remove_shown();
        EXPECT_FALSE(QFile::exists(kept_file));
        // A second copy is kept after remove_shown has cleared the first, so that the destructor
        // of copies has something to remove at the end of the block.
        kept_file = QFile::decodeName(copies.keep_shown(copies.make()).c_str());
        EXPECT_TRUE(QFile::exists(kept_file));
    }
    EXPECT_FALSE(QFile::exists(kept_file)) << "the end of the run removes what was kept";
}

TEST(view_copies, a_kept_copy_stays_while_the_pane_or_the_word_processor_shows_it)
{
    using viewer = mr_view_copies::viewer;
    struct copy_case {
        const char* name;
        viewer kept_for;
        // The steps run after the copy has been kept for the viewer in kept_for; file is the path
        // that keep_shown returned.
        std::function<void(mr_view_copies&, const platform::Text& file)> then;
        // Expected both of the file on disk and of any_shown(), so the record of what is shown
        // cannot drift from the folder unnoticed.
        bool stays;
    };
    const std::vector<copy_case> cases = {
        {"the pane empties", viewer::pane,
         [](mr_view_copies& c, const platform::Text& f) { c.let_go(viewer::pane, f); }, false},
        {"the word processor closes while the pane shows it", viewer::pane,
         [](mr_view_copies& c, const platform::Text&) { c.let_go(viewer::word_processor); }, true},
        {"handed on, the pane empties", viewer::pane,
         [](mr_view_copies& c, const platform::Text& f) {
             c.show_also(f, viewer::word_processor);
             // The file now has two viewers, and the pane's leaving takes away one of them.
             // Removing the file here would pull it from under the word processor.
             c.let_go(viewer::pane, f);
         },
         true},
        {"handed on, both let it go", viewer::pane,
         [](mr_view_copies& c, const platform::Text& f) {
             c.show_also(f, viewer::word_processor);
             // No file is named: the word processor lets go of what it showed all at once, while
             // the pane's calls name one path.
             c.let_go(viewer::word_processor);
             c.let_go(viewer::pane, f);
         },
         false},
        {"the word processor's, the pane lets another go", viewer::word_processor,
         [](mr_view_copies& c, const platform::Text& f) {
             // The pane was never a viewer of this file, so letting it go must change nothing.
             c.let_go(viewer::pane, f);
             // The inner calls run first: a second copy is made, kept for the pane and let go at
             // once. If any_shown() is still true afterwards, it is on account of the first file.
             c.let_go(viewer::pane, c.keep_shown(c.make(), viewer::pane));
         },
         true},
        {"the word processor closes", viewer::word_processor,
         [](mr_view_copies& c, const platform::Text&) { c.let_go(viewer::word_processor); }, false},
        {"the documents are closed while both show it", viewer::pane,
         [](mr_view_copies& c, const platform::Text& f) {
             c.show_also(f, viewer::word_processor);
             c.remove_shown();
         },
         false},
    };
    for (const copy_case& c : cases) {
        SCOPED_TRACE(c.name);
        Cache cache;
        mr_view_copies copies;
        const platform::Text file = copies.keep_shown(copies.make(), c.kept_for);
        const QString path = QFile::decodeName(file.c_str());
        ASSERT_TRUE(QFile::exists(path));
        c.then(copies, file);
        EXPECT_EQ(QFile::exists(path), c.stays);
        EXPECT_EQ(copies.any_shown(), c.stays);
    }
}

TEST(view_copies, the_next_start_removes_what_an_earlier_run_left_and_nothing_else)
{
    Cache cache;
    // The folder has to exist before the copies object does, because the leftovers are planted in
    // it and the clean-up under test happens in the constructor; make() is not called here.
    ASSERT_TRUE(QDir().mkpath(cache.quorlin()));
    write(cache.quorlin() + QStringLiteral("/mr_view"), "yesterday's document, the old fixed file");
    write(cache.quorlin() + QStringLiteral("/mr_view-0badf00d-7"), "a copy of a run that was killed");
    write(cache.outside.filePath(QStringLiteral("target")), "outside");
    // The link's name looks like a copy's while its target lies outside, so the clean-up has to
    // remove the link itself and leave the target's bytes alone.
    ASSERT_EQ(::symlink(QFile::encodeName(cache.outside.filePath(QStringLiteral("target"))).constData(),
                        QFile::encodeName(cache.quorlin() + QStringLiteral("/mr_view-link")).constData()),
              0);
    // An entry without the copies' name prefix. It must be the one survivor: mr_view,
    // mr_view-0badf00d-7 and mr_view-link all go.
    ASSERT_TRUE(QDir().mkpath(cache.quorlin() + QStringLiteral("/office")));
    mr_view_copies copies;
    EXPECT_EQ(apart_from_runs(cache.quorlin()), QStringList{QStringLiteral("office")});
    EXPECT_EQ(bytes_of(cache.outside.filePath(QStringLiteral("target"))), "outside")
        << "a link is removed, never followed";
}

// The folder itself: what is at its place decides whether it is trusted.
struct folder_case {
    const char* what;
    std::function<void(const Cache&)> plant;
    bool trusted;
};

class local_folder : public testing::TestWithParam<folder_case> {};

TEST_P(local_folder, only_a_real_folder_of_the_users_own_is_trusted_and_nothing_outside_is_touched)
{
    const folder_case& c = GetParam();
    Cache cache;
    // The modes set next, 0644 and 0755, are deliberately open. QTemporaryDir makes its folder
    // 0700, so without the change a chmod to 0700 through a planted link would leave no trace.
    write(cache.outside.filePath(QStringLiteral("document")), "somebody else's");
    ::chmod(QFile::encodeName(cache.outside.filePath(QStringLiteral("document"))).constData(), 0644);
    ::chmod(QFile::encodeName(cache.outside.path()).constData(), 0755);
    c.plant(cache);

    mr_view_copies copies;
    mr_view_copy copy = copies.make();
    EXPECT_EQ(copy.made(), c.trusted) << c.what;
    if (c.trusted) {
        EXPECT_EQ(mode_of(cache.quorlin()), 0700u) << c.what;
    } else {
        // The refusal has to name the folder, so that whoever reads it knows which place to look
        // at.
        EXPECT_TRUE(copy.refusal().contains(cache.quorlin())) << c.what << ": " << copy.refusal().toStdString();
        EXPECT_EQ(copy.file(), platform::Text());
    }
    // The exact list shows that no copy was created in the outside folder through a link.
    EXPECT_EQ(names_in(cache.outside.path()), QStringList{QStringLiteral("document")}) << c.what;
    EXPECT_EQ(bytes_of(cache.outside.filePath(QStringLiteral("document"))), "somebody else's") << c.what;
    EXPECT_EQ(mode_of(cache.outside.path()), 0755u) << c.what << ": never narrowed through a link";
    EXPECT_EQ(mode_of(cache.outside.filePath(QStringLiteral("document"))), 0644u) << c.what;
}

namespace {

void link_to_outside(const Cache& cache)
{
    ASSERT_EQ(
        ::symlink(QFile::encodeName(cache.outside.path()).constData(), QFile::encodeName(cache.quorlin()).constData()),
        0);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    table, local_folder,
    testing::Values(
        folder_case{"missing: made", [](const Cache&) {}, true},
        folder_case{"ours but open to others: narrowed",
                    [](const Cache& c) {
                        QDir().mkpath(c.quorlin());
                        ::chmod(QFile::encodeName(c.quorlin()).constData(), 0777);
                    },
                    true},
        folder_case{"a link to another folder", link_to_outside, false},
        folder_case{"a link to nowhere",
                    [](const Cache& c) {
                        // A check that follows links would find nothing here and take the folder
                        // for missing, so the link itself has to be examined.
                        ASSERT_EQ(::symlink("/nonexistent/quorlin", QFile::encodeName(c.quorlin()).constData()), 0);
                    },
                    false},
        folder_case{"a plain file", [](const Cache& c) { write(c.quorlin(), "x"); }, false},
        folder_case{"a pipe", [](const Cache& c) { ::mkfifo(QFile::encodeName(c.quorlin()).constData(), 0600); },
                    false},
        folder_case{"another user's folder",
                    [](const Cache& c) {
                        QDir().mkpath(c.quorlin());
                        ::chmod(QFile::encodeName(c.quorlin()).constData(), 0777);
                        // Giving a folder away takes root. As user 0 it goes to 65534 and must be
                        // refused. As user 1000, say, it stays the user's own with mode 0777,
                        // which repeats the narrowing case, so the row then expects trust.
                        if (::geteuid() == 0) {
                            ASSERT_EQ(::chown(QFile::encodeName(c.quorlin()).constData(), 65534, 65534), 0);
                        }
                    },
                    ::geteuid() != 0}),
    [](const testing::TestParamInfo<folder_case>& info) { return "case_" + std::to_string(info.index); });

// The copy's own name: anything at all already there is refused, never opened or followed.
struct name_case {
    const char* what;
    std::function<void(const QString& at, const QString& outside)> plant;
};

class copy_place : public testing::TestWithParam<name_case> {};

TEST_P(copy_place, anything_already_at_the_name_is_refused_and_left_as_it_is)
{
    const name_case& c = GetParam();
    Cache cache;
    // The private folder is used directly because mr_view_copies picks its own names; a name known
    // beforehand is what lets something be planted at it.
    const platform::PrivateFolder folder(cache.quorlin());
    // If the folder itself were refused, create_new could fail for that reason and the case would
    // prove nothing about the name.
    ASSERT_TRUE(folder.trusted()) << folder.refusal().toStdString();
    const QString at = folder.file_path(QStringLiteral("mr_view-1"));
    const QString target = cache.outside.filePath(QStringLiteral("document"));
    write(target, "somebody else's");
    ::chmod(QFile::encodeName(target).constData(), 0644);
    c.plant(at, target);

    QString why;
    EXPECT_FALSE(folder.create_new(QStringLiteral("mr_view-1"), why)) << c.what;  // a pipe would hang here
    EXPECT_TRUE(why.contains(at)) << c.what << ": " << why.toStdString();
    EXPECT_EQ(bytes_of(target), "somebody else's") << c.what;
    EXPECT_EQ(mode_of(target), 0644u) << c.what;
    EXPECT_EQ(names_in(cache.outside.path()), QStringList{QStringLiteral("document")}) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    table, copy_place,
    testing::Values(name_case{"a link to a file outside",
                              [](const QString& at, const QString& outside) {
                                  ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                                                      QFile::encodeName(at).constData()),
                                            0);
                              }},
                    name_case{"a link to a name not yet there",
                              [](const QString& at, const QString& outside) {
                                  // The target is document.new, which does not exist. Creating
                                  // through the link would leave document untouched and add that
                                  // second name, which the listing of the outside folder would
                                  // show.
                                  ASSERT_EQ(::symlink(QFile::encodeName(outside + QStringLiteral(".new")).constData(),
                                                      QFile::encodeName(at).constData()),
                                            0);
                              }},
                    name_case{"a pipe", [](const QString& at,
                                           const QString&) { ::mkfifo(QFile::encodeName(at).constData(), 0600); }},
                    name_case{"a file", [](const QString& at, const QString&) { write(at, "x"); }}),
    [](const testing::TestParamInfo<name_case>& info) { return "case_" + std::to_string(info.index); });
