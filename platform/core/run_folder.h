#pragma once
// The folder of one run of the program, inside a private folder that the user's runs share:
// run-TAG (TAG chosen at random), with its lock run-TAG.lock beside it, held from the start of the
// run to its end (POSIX: flock on the file, opened without following a link; Windows: the file
// open without sharing). Two runs under one login therefore never touch each other's files, and
// what a run that was killed left behind is known by its free lock: the next run removes it,
// after telling `ended` (so that whatever still works in it, a word processor, can be ended).
//
// The lock is made before its folder and let go after it is removed: a folder without a lock
// beside it belongs to no run.

#include "platform/core/private_folder.h"

#include <QString>
#include <functional>

namespace platform {

class RunFolder {
public:
    using Ended = std::function<void(const QString& folder)>;

    // Sweeps `root` of ended runs' folders, then makes this run's folder.
    RunFolder(const QString& root, const Ended& ended);
    // Only the sweep (a run's start, before its folder is needed).
    static void remove_ended(const QString& root, const Ended& ended);
    ~RunFolder();  // removes the folder and everything in it, then lets the lock go
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool trusted() const { return refusal_.isEmpty(); }
    // Why the run has no folder, naming the place; empty when trusted.
    const QString& refusal() const { return refusal_; }
    // The run's folder ("" when not trusted) and its tag.
    QString path() const;
    const QString& tag() const { return tag_; }

private:
    // run-TAG and run-TAG.lock.
    static QString folder_name(const QString& tag);
    static QString lock_name(const QString& tag);
    // The tags that the names in the root mention, once each.
    static QStringList run_tags(const PrivateFolder& root);
    static void sweep(const PrivateFolder& root, const Ended& ended);
    bool take_lock(const QString& lock);

    PrivateFolder root_;
    QString tag_;
    QString refusal_;
#ifdef _WIN32
    void* lock_ = nullptr;
#else
    int lock_ = -1;
#endif
};

}  // namespace platform
