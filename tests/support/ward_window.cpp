/*
 * Builds a complete test session in the constructor, each step resting on the ones before: the
 * workstation's files, a server if there are documents, the global connection, then the window.
 * Problems in starting the server, connecting or activating are recorded as test failures instead
 * of thrown, so a test asks opened() before it uses the window. The connection, user, operator and
 * server address are process globals, so two sessions alive at once would overwrite each other's.
 */
#include "tests/support/ward_window.h"

#include "browser/w_quorlin.h"
#include "globals/mr.h"
#include "platform/core/gbk.h"
#include "tests/support/lines_sink.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vantord_process.h"

#include <QTest>
#include <gtest/gtest.h>

namespace browser_test {

WardWindow::WardWindow(WardWindowSetup setup)
{
    if (!setup.ward.empty())
        workstation.ini_for_ward(setup.ward);
    if (!setup.more_ini.empty()) {
        // WorkDir::write truncates, so the present contents are read back and written again in
        // front of the addition. With no ward given there may be no file yet; file_bytes then
        // yields nothing.
        const QString ini = QStringLiteral("quorlin.ini");
        workstation.dir.write(ini, file_bytes(workstation.dir.file(ini)).toStdString() + setup.more_ini);
    }
    if (setup.word_processor)
        workstation.install_word_processor();
    if (setup.prepare)
        setup.prepare(workstation);
    // Stays true when there are no documents, so a test that needs no server can still count as
    // opened.
    bool serving = true;
    if (!setup.documents.empty()) {
        root_ = std::make_unique<vantor_test::temp_dir>();
        for (const auto& [path, bytes] : setup.documents)
            store_on_server(root_->path(), path, bytes);
        server_ =
            std::make_unique<vantor_test::vantord_process>(setup.server, root_->path().string(), root_->file("log"));
        serving = server_->listening();
        if (!serving)
            ADD_FAILURE() << "vantord on " << setup.server << ": " << server_->log();
    }
    test_db::use(sqlca, setup.database);
    if (!setup.dbparm.empty())
        sqlca.DBParm = platform::Text(setup.dbparm);
    sqlca.connect();
    if (!sqlca.is_connected()) {
        ADD_FAILURE() << sqlca.SQLErrText.bytes();
        // Leaves window_ null and opened_ false; the destructor still runs end().
        return;
    }
    g_db_user = platform::Text("DOCTOR1");
    g_operator = test_db::gbk("王建国");
    if (!setup.server.empty())
        gu_filesystem.ip = platform::Text(setup.server);
    window_ = std::make_unique<w_quorlin>();
    // The sink and before_open come ahead of open_event so that they can catch what opening does.
    window_->set_access_trail(std::make_unique<lines_sink>(trail));
    if (setup.before_open)
        setup.before_open(*window_);
    window_->open_event();
    bool active = true;
    if (setup.show) {
        window_->show();
        window_->activateWindow();
        active = QTest::qWaitForWindowActive(window_.get(), 5000);
        if (!active)
            ADD_FAILURE() << "the window was not activated";
    }
    opened_ = serving && active;
}

WardWindow::~WardWindow()
{
    end();
}

void WardWindow::end()
{
    // A test may call end() itself; the destructor's later call must not disconnect sqlca a second
    // time.
    if (closed_)
        return;
    closed_ = true;
    window_.reset();
    sqlca.disconnect();
}

QPushButton& WardWindow::button(const char* name)
{
    return *window_->findChild<QPushButton*>(QString::fromLatin1(name));
}

std::string WardWindow::server_root() const
{
    return root_ ? root_->path().string() : std::string();
}

std::string WardWindow::server_log() const
{
    return server_ ? server_->log() : std::string();
}

}  // namespace browser_test
