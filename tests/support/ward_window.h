#pragma once
// The ward's main window as a test meets it: a workstation whose quorlin.ini names the ward, the
// stand-in word processor, documents a real vantord serves, sqlca connected as DOCTOR1 (王建国),
// and the window opened, shown and active, its access trail in `trail`. It goes in the reverse
// order: the window closes, then sqlca is disconnected, then the server stops.
//
//     browser_test::WardWindow ward({.server = "127.61.<block>.2", .documents = {{"E/MR/…/1.doc", "note"}}});
//     ASSERT_TRUE(ward.opened());
//     QTest::mouseClick(&ward.button("cb_read"), Qt::LeftButton);

#include "tests/support/test_database.h"
#include "tests/support/workstation.h"

#include <QPushButton>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class w_quorlin;

namespace vantor_test {
class temp_dir;
class vantord_process;
}  // namespace vantor_test

namespace browser_test {

struct WardWindowSetup {
    std::string ward = "2301";  // quorlin.ini's [dept] wardcode, the word processor's road ("": none written)
    std::string more_ini{};  // further sections of quorlin.ini
    bool word_processor = true;  // the stand-in soffice on PATH
    // Where the window reads (gu_filesystem.ip); with documents, a real vantord serves them there
    // (each a path below its root, as store_on_server takes it, and the bytes).
    std::string server{};
    std::vector<std::pair<std::string, std::string>> documents{};
    test_db::Database database = test_db::Database::hospital;
    std::string dbparm{};  // in place of the database's own, when given
    // Runs once the workstation is ready, before the window is made (another word processor,
    // another quorlin.ini).
    std::function<void(Workstation&)> prepare{};
    // Runs on the window once it is made, before it opens (to watch its first fill).
    std::function<void(w_quorlin&)> before_open{};
    bool show = true;  // shown and made active
};

class WardWindow {
public:
    explicit WardWindow(WardWindowSetup setup = {});
    ~WardWindow();
    WardWindow(const WardWindow&) = delete;
    WardWindow& operator=(const WardWindow&) = delete;

    // The server listens, sqlca is connected and the window active (a test failure says which
    // did not).
    bool opened() const { return opened_; }
    w_quorlin& window() { return *window_; }
    w_quorlin* operator->() { return window_.get(); }
    QPushButton& button(const char* name);
    // The window goes, then sqlca is disconnected, as at the program's end; the workstation and
    // the server stay until the fixture goes.
    void end();
    // The folder vantord serves.
    std::string server_root() const;
    std::string server_log() const;

    Workstation workstation;
    std::vector<std::string> trail;

private:
    std::unique_ptr<vantor_test::temp_dir> root_;
    std::unique_ptr<vantor_test::vantord_process> server_;
    std::unique_ptr<w_quorlin> window_;
    bool opened_ = false;
    bool closed_ = false;
};

}  // namespace browser_test
