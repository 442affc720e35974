/*
 * Takes the program from splash to main window and disconnects the database at its end. mr_open()
 * works through globals: the login yields g_db_user, which selects the operator, and further
 * look-ups fill gu_filesystem and hospital_name before the main window is created. Both closing
 * handlers only disconnect sqlca.
 */
#include "app/mr_events.h"

#include "app/mr.h"
#include "app/w_cover.h"
#include "browser/mr_view_copies.h"
#include "browser/w_quorlin.h"
#include "dberror/f_db_error.h"
#include "login/f_login.h"
#include "platform/core/gbk_literal.h"
#include "platform/widgets/message_box.h"
#include "recordpath/trailing_backslash.h"
#include "views/catalogue.h"

using platform::Text;

std::unique_ptr<w_quorlin> mr_open()
{
    appinfo_struct appinfo;
    appinfo.apptitle = platform::gbk_text(u"病历阅读");
    appinfo.version = Text(QUORLIN_VERSION);

    app_ini = gs_ini_file;
    // A killed run's documents must not stay on the screen until somebody logs in.
    mr_view_copies::remove_ended_runs();

    auto cover = std::make_unique<w_cover>(appinfo);
    cover->show();

    g_db_user = platform::upper(f_login(app_ini));

    if (g_db_user.is_empty() || g_db_user.is_null()) {
        sqlca.disconnect();
        cover.reset();
        return nullptr;
    }
    // Taken down before the look-ups, so no splash is up when one of their messages appears.
    cover.reset();

    Text user_dept;
    sqlca.select_into(views::user_statement, {g_db_user}, {&g_operator, &g_user_id, &user_dept});

    sqlca.select_into(views::work_path_statement, {},
                      {&gu_filesystem.mr_path, &gu_filesystem.templet_path, &gu_filesystem.user,
                       &gu_filesystem.password, &gu_filesystem.ip});
    if (sqlca.SQLCode == -1) {
        f_db_error(sqlca, platform::gbk_text(u"SELECT语句错误"));
        return nullptr;
    }
    // A null setting brings up a message and start-up goes on, with the paths left as they were
    // read.
    if (gu_filesystem.mr_path.is_null() || gu_filesystem.templet_path.is_null() || gu_filesystem.ip.is_null()) {
        platform::message_box(platform::gbk_text(u"配置表为空"),
                              platform::gbk_text(u"请退出工作站，配置当前病历路径描述表mr_work_path。"));
    } else {
        gu_filesystem.mr_path = recordpath::with_trailing_backslash(gu_filesystem.mr_path);
        gu_filesystem.templet_path = recordpath::with_trailing_backslash(gu_filesystem.templet_path);
    }

    sqlca.select_into(views::hospital_name_statement, {}, {&hospital_name});

    auto main_window = std::make_unique<w_quorlin>();
    main_window->open_event();
    main_window->show();
    return main_window;
}

// mr_run() calls this directly and also hooks it to aboutToQuit and a post routine, so one exit
// can run it several times.
void mr_close()
{
    sqlca.disconnect();
}

// mr_application::system_error() calls this before its message box, and again for each further
// error.
void mr_systemerror()
{
    sqlca.disconnect();
}
