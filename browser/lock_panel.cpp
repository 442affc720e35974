/*
 * Checks a typed password by opening and closing a separate database connection, and runs the lock
 * panel around that check. begin() resets the panel for a new lock; the button and Enter both lead
 * to cb_unlock_clicked(), which turns the answer of check_password() into unlocked(), a message or
 * a higher failure count. The third refusal emits given_up(). Acting on either signal is left to
 * whoever receives it.
 */
#include "browser/lock_panel.h"

#include "login/db_profile.h"
#include "platform/core/gbk.h"
#include "platform/core/gbk_literal.h"
#include "platform/widgets/busy_pointer.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/message_box.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::Text;

// The lock stays, and nothing was counted against the user.
const char16_t* const unreachable_words =
    u"数据库暂时无法连接，口令未能核对（不算口令错误）。\n程序保持锁定，请稍后再输入口令；如仍无法连接，请联系信息科。";

namespace {

// Connects (and disconnects) a transaction of its own with the profile's fields and user name;
// after a failure its status tells why.
bool connects(const platform::Transaction& profile, const Text& password, platform::Transaction& fresh)
{
    fresh.profile() = profile.profile();
    // Set after the profile, so that the password under test is the one used, whatever the line
    // above copied.
    fresh.LogPass = password;
    fresh.connect();
    if (fresh.SQLCode != 0)
        return false;
    fresh.disconnect();
    return true;
}

}  // namespace

password_check check_password(const platform::Transaction& profile, const Text& password)
{
    const platform::BusyPointer busy;
    platform::Transaction typed;
    if (connects(profile, password, typed))
        return password_check::accepted;
    // A driver may give one and the same code for a refused login and an unreachable server
    // (psqlodbc: 08001 for both). Only a database that answers can refuse a password: one that
    // still takes the login's own password (right when the user logged in) refused the typed one.
    if (!is_wrong_password(typed.DBMS, typed.SQLDBCode)) {
        platform::Transaction own;
        // When this succeeds, control falls through to the refusal below; typed still holds the
        // first attempt's status for the report, since own is a separate transaction.
        if (!connects(profile, profile.LogPass, own))
            return password_check::unreachable;
    }
    report_connect_failure(typed);
    return password_check::refused;
}

// The profile is kept by reference, so the transaction must outlive the panel, and each check uses
// its fields as they are at that moment.
lock_panel::lock_panel(const platform::Transaction& profile, const Text& db_user, const Text& operator_name,
                       QWidget* parent)
    : QWidget(parent), profile_(profile)
{
    setObjectName(QStringLiteral("lock_panel"));
    setFont(platform::song_ti(12));

    QString who = platform::to_qstring(db_user);
    if (!platform::trim(operator_name).is_empty() && !operator_name.is_null())
        who = platform::to_qstring(operator_name) + QStringLiteral("（") + who + QStringLiteral("）");

    st_locked_ = new QLabel(QStringLiteral("病历阅读已锁定，请输入口令继续使用。"), this);
    st_locked_->setObjectName(QStringLiteral("st_locked"));
    st_user_ = new QLabel(QStringLiteral("用户：") + who, this);
    st_user_->setObjectName(QStringLiteral("st_user"));
    st_documents_ = new QLabel(QStringLiteral("已打开的病历文档均已关闭；解锁后请重新阅读病历。"), this);
    st_documents_->setObjectName(QStringLiteral("st_documents"));
    st_documents_->hide();
    st_password_ = new QLabel(QStringLiteral("口  令"), this);
    st_password_->setObjectName(QStringLiteral("st_password"));
    sle_password_ = new QLineEdit(this);
    sle_password_->setObjectName(QStringLiteral("sle_password"));
    sle_password_->setEchoMode(QLineEdit::Password);
    st_password_->setBuddy(sle_password_);
    cb_unlock_ = new QPushButton(QStringLiteral("确定"), this);
    cb_unlock_->setObjectName(QStringLiteral("cb_unlock"));

    auto* grid = new QGridLayout(this);
    // The empty outer rows and columns take all the stretch, which keeps the block of widgets
    // centred.
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    grid->addWidget(st_locked_, 1, 1, 1, 2);
    grid->addWidget(st_user_, 2, 1, 1, 2);
    grid->addWidget(st_documents_, 3, 1, 1, 2);
    grid->addWidget(st_password_, 4, 1);
    grid->addWidget(sle_password_, 4, 2);
    grid->addWidget(cb_unlock_, 5, 2, Qt::AlignRight);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(6, 1);

    connect(cb_unlock_, &QPushButton::clicked, this, &lock_panel::cb_unlock_clicked);
    connect(sle_password_, &QLineEdit::returnPressed, this, &lock_panel::cb_unlock_clicked);
}

void lock_panel::begin(bool documents_closed)
{
    failures_ = 0;
    st_documents_->setVisible(documents_closed);
    sle_password_->clear();
    sle_password_->setFocus();
}

// Key events that a focused child ignores travel up to this panel, which is how Enter on the
// button gets here. The focus test keeps an Enter passed on by the edit box from submitting a
// second time.
void lock_panel::keyPressEvent(QKeyEvent* event)
{
    // Enter on the focused button presses it (the edit box handles its own Enter).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && cb_unlock_->hasFocus()) {
        cb_unlock_clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void lock_panel::cb_unlock_clicked()
{
    const Text password = platform::trim(platform::to_text(sle_password_->text()));
    // Emptied before the check, so the typed password does not stay in the box whatever the
    // outcome, and the next try starts afresh.
    sle_password_->clear();
    // An entry of blanks alone is trimmed to nothing and ends here, without a connection or a
    // counted failure.
    if (password.is_empty() || password.is_null()) {
        platform::message_box(platform::gbk_text(u"登录"),
                              platform::gbk_text(u"口令为空。\n\n请输入口令后点取确认按钮。"));
        sle_password_->setFocus();
        return;
    }
    const password_check checked = check_password(profile_, password);
    if (checked == password_check::accepted) {
        failures_ = 0;
        emit unlocked();
        return;
    }
    if (checked == password_check::unreachable) {
        platform::message_box(platform::gbk_text(u"病历阅读"), platform::gbk_text(unreachable_words),
                              platform::MessageIcon::exclamation);
        sle_password_->setFocus();
        return;
    }
    // Refusals one and two only return the focus, as check_password() has already reported them;
    // the third takes the counter to 3 and goes on to the message and given_up().
    if (++failures_ < 3) {
        sle_password_->setFocus();
        return;
    }
    platform::message_box(platform::gbk_text(u"用户登录"), platform::gbk_text(u"三次登录失败，退出登录"));
    emit given_up();
}
