/*
 * Formats a transaction's status and settings as text and, when SQLCode is not 0, holds the caller
 * in a modal window that shows it. The report is built in full before the window exists, so what
 * happens to the transaction while it is open cannot alter the text.
 */
#include "dberror/f_db_error.h"

#include "dberror/dbparm_mask.h"
#include "dberror/err_struct.h"
#include "dberror/f_boolean_to_string.h"
#include "dberror/w_db_error.h"
#include "platform/core/gbk_literal.h"

#include <QApplication>

std::string f_db_error_report(const platform::Transaction& t, const platform::Text& as_error_msg)
{
    static constexpr std::string_view crlf = "\r\n";
    std::string s;
    s += as_error_msg.bytes();
    s += "\r\n\r\n";
    s += "Transaction Error Code : " + std::to_string(t.SQLCode) + "\r\n";
    s += "Database Error Code    : " + std::to_string(t.SQLDBCode) + "\r\n";
    s += std::string(41, '-') + "\r\n\r\n";
    auto line = [&s](std::string_view label, const std::string& value) {
        s += label;
        s += value;
        s += crlf;
    };
    line("DBMS                   : ", t.DBMS.bytes());
    line("Database               : ", t.Database.bytes());
    line("User ID                : ", t.UserID.bytes());
    // Masked before it enters the report, since the window prints this same text as well as
    // showing it.
    line("DBParm                 : ", mask_dbparm_passwords(t.DBParm.bytes()));
    line("Login ID               : ", t.LogID.bytes());
    line("ServerName             : ", t.ServerName.bytes());
    line("AutoCommit             : ", f_boolean_to_string(t.AutoCommit).bytes());
    line("Database Error Message : ", t.SQLErrText.bytes());
    return s;
}

short f_db_error(const platform::Transaction& at_error_object, const platform::Text& as_error_msg)
{
    // Any other value is reported, positive ones included; SQLDBCode plays no part in the choice.
    if (at_error_object.SQLCode == 0)
        return 0;
    err_struct err_message;
    err_message.win_title = platform::gbk_text(u"数据库错误");
    err_message.err_text = platform::Text(f_db_error_report(at_error_object, as_error_msg));
    w_db_error window(err_message, QApplication::activeWindow());
    // exec runs its own event loop, so timers and queued signals are still handled before this
    // call returns.
    window.exec();
    return 1;
}
