#pragma once
// A ward workstation for the browser's tests: the user's cache folder (where the read document
// lands) and PATH redirected into temporary folders, a stand-in `soffice` that records what it is
// given, the initialisation file in a working directory, and controls of w_quorlin by name.

#include "platform/widgets/dataview/control.h"
#include "tests/support/work_dir.h"

#include <QByteArray>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class w_quorlin;

namespace browser_test {

class Workstation {
public:
    Workstation();  // cache and PATH redirected; no word processor on PATH
    ~Workstation();  // puts both back
    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;

    // quorlin.ini with [dept] wardcode (and the database section for start-up when asked).
    void ini_for_ward(const std::string& wardcode);
    void ini_without_wardcode();
    void ini_for_start_up(const std::string& wardcode);

    // Puts a stand-in soffice first on PATH. Like the real one, the first start is an instance
    // that stays (until ended), later starts hand their document to it and end, and a path the
    // instance has open already is only raised, not read again. It copies each new file it
    // reads to received() (the latest) and received(n) (the n-th, from 1), and appends its
    // arguments as one line to invocations().
    void install_word_processor();
    // Puts a word processor first on PATH that runs `body` (a shell script's) and nothing else.
    void install_word_processor_that(const std::string& body);
    QString received() const { return records_.filePath(QStringLiteral("received")); }
    QString received(int n) const { return records_.filePath(QStringLiteral("received-%1").arg(n)); }
    QString invocations() const { return records_.filePath(QStringLiteral("invocations")); }
    // Whether the stand-in's instance is running (not yet ended and reaped).
    bool word_processor_running() const;
    // Ends the stand-in's instance as a user closing its last window does.
    void end_word_processor() const;
    // Waits (bounded) until the stand-in has run `count` times in all.
    bool wait_for_invocations(int count, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

    // The program's private folder, the folder of its (one) run in it ("" when there is none),
    // the copies in the runs' folders (full paths, oldest first) and the latest of them ("" when
    // there is none).
    QString copies_folder() const;
    QString run_folder() const;
    QStringList copies() const;
    QString last_copy() const;

    test_support::WorkDir dir;

private:
    QTemporaryDir cache_;
    QTemporaryDir tools_;
    QTemporaryDir records_;
    QByteArray old_path_;
    QByteArray old_cache_;
    bool had_cache_;
    QByteArray old_runtime_;
    bool had_runtime_;
};

QByteArray file_bytes(const QString& path);
// A document as vantord keeps it: D:\A\B\c.doc lies at ROOT/D/A/B/c.doc.
void store_on_server(const std::filesystem::path& root, const std::string& relative, const std::string& bytes);

// Waits (bounded) until the window's read has ended, its messages answered (by a ModalScript)
// and the word processor started: false if it is still under way at the limit.
bool wait_for_read_end(const w_quorlin& window, std::chrono::milliseconds limit = std::chrono::seconds(30));

platform::dataview::Control& control(w_quorlin& window, const char* name);
// A click on a row of a grid, as the user makes it.
void click_row(platform::dataview::Control& list, int row);
QLabel& label(w_quorlin& window, const char* name);
// The text of a cell as shown by the program, in UTF-8 ("(NULL)" for an absent value).
std::string cell(const platform::dataview::Control& control, long row, const char* column);

}  // namespace browser_test
