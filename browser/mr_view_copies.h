#pragma once
// The local copies of read documents. Every read fetches into a copy of its own: a new file in the
// run's own folder (platform::RunFolder) inside the user's private folder ($XDG_RUNTIME_DIR/quorlin,
// a memory file system that is never backed up, where the session has one, else ~/.cache/quorlin;
// on Windows %LOCALAPPDATA%\quorlin), named without patient data (the run's tag and a number).
// A word processor that still has an earlier copy open can therefore never show it as the new
// read, and a file once handed to the word processor is never written again. Copies go when no
// window can show them any more: a kept copy knows who shows it (the reading pane, the word
// processor) and goes once neither does (the pane emptied, the user closed the word processor);
// all go when the program's documents are closed (the lock, the end of the run) and, for what a
// run that was killed left behind, at the next start (its word processor ended first). Two runs
// under one login never touch each other's copies.
//
// How a read uses them:
//     mr_view_copy copy = copies.make();            // before the fetch, on the window's thread
//     if (!copy.made())                             // the folder or the file is not ours: no fetch;
//         ... VANTOR_ERR_LOCAL_FILE ("cannot write the local file"), and copy.refusal() tells the user why
//     code = get_file(ip, remote, copy.pipe(), 1);  // may run on another thread (document_fetch, which
//                                                   // copies what comes through the pipe into the file)
//     if (code == VANTOR_OK)
//         file = copies.keep_shown(std::move(copy), viewer::pane); // from here on it is the pane's
//     // any other end (a failure, an abandoned read): let the copy go, its file is removed with it

#include "platform/core/private_folder.h"
#include "platform/core/run_folder.h"
#include "platform/core/text.h"

#include <QString>
#include <vector>

class mr_view_copy {
public:
    mr_view_copy(mr_view_copy&& other) noexcept;
    mr_view_copy& operator=(mr_view_copy&& other) noexcept;
    mr_view_copy(const mr_view_copy&) = delete;
    mr_view_copy& operator=(const mr_view_copy&) = delete;
    ~mr_view_copy();  // removes the file unless it was kept

    bool made() const { return !name_.isEmpty(); }
    // Why no copy could be made, for the user; empty when made.
    const QString& refusal() const { return refusal_; }
    // The file's name as the file system takes it (for the word processor).
    platform::Text file() const;
    // A named pipe beside it, new, through which the transfer library writes the document into
    // the file, so that an abandoned transfer can be cut; "" where there is none (Windows: the
    // library writes the file itself).
    platform::Text pipe() const;

private:
    friend class mr_view_copies;
    mr_view_copy(platform::PrivateFolder folder, QString name, QString refusal);
    void remove();

    platform::Text path_of(const QString& name) const;

    platform::PrivateFolder folder_;
    QString name_;
    QString pipe_;
    QString refusal_;
};

class mr_view_copies {
public:
    // Who shows a kept copy.
    enum class viewer : unsigned { pane = 1, word_processor = 2 };

    mr_view_copies();  // removes whatever ended runs left, then makes the run's folder
    ~mr_view_copies();  // removes every copy kept, and the run's folder
    mr_view_copies(const mr_view_copies&) = delete;
    mr_view_copies& operator=(const mr_view_copies&) = delete;

    // A new, empty file for one read, or a refusal saying why the folder or the file is not ours.
    mr_view_copy make();
    // The read succeeded: the copy is kept, shown by `by`; returns its file name.
    platform::Text keep_shown(mr_view_copy&& copy, viewer by = viewer::word_processor);
    // `by` shows the kept copy of `file` too (the pane's copy handed to the word processor).
    void show_also(const platform::Text& file, viewer by);
    // `by` shows the copy of `file`, or any copy, no more (the pane emptied; the user closed the
    // word processor): a copy that nobody shows any more goes.
    void let_go(viewer by, const platform::Text& file);
    void let_go(viewer by);
    // No window can show a kept copy any more (the program's documents were closed): they all go.
    void remove_shown();
    bool any_shown() const { return !shown_.empty(); }

    // The private folder that holds every run's folder.
    static QString folder();
    // What runs that were killed left (their word processors ended first), as a run's start
    // does; for the program's start, before anyone logs in.
    static void remove_ended_runs();
    // The run's folder of copies, and the profile folder of the run's word processor in it
    // (both "" when the private folder is refused).
    QString run_folder() const { return run_.path(); }
    QString office_folder() const;
    // Where the reading pane's helper keeps its engine profile and temporary files.
    QString pages_folder() const;

private:
    platform::RunFolder run_;
    struct shown_copy {
        QString name;
        platform::Text file;
        unsigned viewers;  // `viewer` bits
    };
    // Removes those of the kept copies that nobody shows; keeps those it cannot remove.
    void remove_unshown();

    unsigned next_ = 0;
    std::vector<shown_copy> shown_;
};
