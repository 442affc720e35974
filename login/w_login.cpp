/*
 * Builds the login form and turns what is typed into a connected transaction. open_event comes
 * first: it loads the profile that the OK handler later completes with the name and password. A
 * press of OK stops at an empty field, closes with the name that connected, or uses up one
 * attempt. Every way out sets result_ before the dialog ends, so the caller learns the outcome
 * from result_text and not from the dialog code.
 */
#include "login/w_login.h"

#include "login/db_profile.h"
#include "login/select_all_edit.h"
#include "platform/core/gbk.h"
#include "platform/core/gbk_literal.h"
#include "platform/core/units.h"
#include "platform/widgets/busy_pointer.h"
#include "platform/widgets/caption.h"
#include "platform/widgets/colours.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/message_box.h"
#include "platform/widgets/screen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

using platform::Text;

namespace {

// In units, not pixels. The constructor's geometry and the centring in open_event both use this
// size and must agree.
constexpr int width_units = 1184;
constexpr int height_units = 668;

}  // namespace

// The transaction is held by reference and must outlive the dialog.
w_login::w_login(platform::Transaction& trans, Text appini, QWidget* parent)
    : QDialog(parent), trans_(trans), appini_(std::move(appini))
{
    setObjectName(QStringLiteral("w_login"));
    setWindowTitle(QStringLiteral("用户登录"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, platform::qcolor(platform::silver));
    setPalette(background);
    setGeometry(platform::unit_rect(869, 628, width_units, height_units));
    setFont(platform::song_ti(12));

    auto label = [this](const char* name, const QString& text, QRect place) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(place);
        l->setFont(platform::song_ti(12));
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, platform::qcolor(platform::silver));
        l->setPalette(p);
        // A QLabel has no clicked signal, so its mouse releases are caught in eventFilter.
        l->installEventFilter(this);
        return l;
    };
    auto edit = [this](const char* name, QRect place) {
        // An edit box lays out its empty text once while it is made, in the application's
        // default font, before it takes the dialog's: a font engine (the default Sans) that
        // nothing on this screen shows, loaded at every start. Made while the dialog's font is
        // the default, it lays out in that one from the start. Set on the application object
        // alone, so no window is told of the change or of its undoing.
        const QFont application = QGuiApplication::font();
        QGuiApplication::setFont(font());
        auto* e = new select_all_edit(this);
        QGuiApplication::setFont(application);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(place);
        e->setFont(platform::song_ti(12));
        e->setCursor(Qt::ArrowCursor);
        return e;
    };
    auto button = [this](const char* name, const QString& text, QRect place) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(place);
        b->setFont(platform::song_ti(12));
        return b;
    };

    st_username_ = label("st_username", QStringLiteral("用户名"), platform::unit_rect(137, 88, 251, 84));
    sle_username_ = edit("sle_username", platform::unit_rect(471, 88, 416, 84));
    // These blanks stay when open_event finds no name to show; trimmed they are empty, so OK still
    // asks for a name.
    sle_username_->setText(QStringLiteral("  "));
    st_password_ = label("st_password", QStringLiteral("口  令"), platform::unit_rect(137, 252, 251, 84));
    // The password box scrolls: stopping input at its right edge would drop the end of a longer
    // password without a word, and that password could then never be typed.
    sle_password_ = edit("sle_password", platform::unit_rect(466, 252, 416, 84));
    sle_password_->setEchoMode(QLineEdit::Password);
    cb_ok_ = button("cb_ok", QStringLiteral("确定"), platform::unit_rect(229, 424, 247, 108));
    // Enter in either edit box presses this button.
    cb_ok_->setDefault(true);
    cb_cancel_ = button("cb_cancel", QStringLiteral("取消"), platform::unit_rect(777, 424, 247, 108));

    platform::caption_for(*st_username_, *sle_username_);
    platform::caption_for(*st_password_, *sle_password_);
    st_username_->setFocusPolicy(Qt::NoFocus);
    st_password_->setFocusPolicy(Qt::NoFocus);
    setTabOrder(sle_username_, sle_password_);
    setTabOrder(sle_password_, cb_ok_);
    setTabOrder(cb_ok_, cb_cancel_);
    sle_username_->setFocus();

    connect(cb_ok_, &QPushButton::clicked, this, &w_login::cb_ok_clicked);
    connect(cb_cancel_, &QPushButton::clicked, this, &w_login::reject);
}

// Call before showing the dialog. An identifier not known is no failure here: the name box keeps
// its blanks and the result is still true.
bool w_login::open_event()
{
    const auto group = load_db_profile(trans_, appini_);
    if (!group)
        return false;
    if (*group == dbms_group::shows_log_id)
        sle_username_->setText(platform::from_gbk(trans_.LogID.bytes()));
    else if (*group == dbms_group::shows_user_id)
        sle_username_->setText(platform::from_gbk(trans_.UserID.bytes()));

    // With a name filled in only the password is left to type, so the focus starts there.
    if (!platform::trim(platform::to_text(sle_username_->text())).is_empty())
        sle_password_->setFocus();
    else
        sle_username_->setFocus();

    // Without a centred place the dialog stays where the constructor put it.
    if (const auto place = platform::centred_units(QSize(width_units, height_units)))
        platform::move_to_units(*this, *place);
    return true;
}

// Only a failed connect_db counts as an attempt; an empty field returns before the counter is
// touched.
void w_login::cb_ok_clicked()
{
    platform::BusyPointer busy;
    const Text user = platform::trim(platform::to_text(sle_username_->text()));
    if (user.is_empty() || user.is_null()) {
        // Released before the message box, or the hourglass would stay over it until this handler
        // returns.
        busy.release();
        platform::message_box(platform::gbk_text(u"登录"),
                              platform::gbk_text(u"用户名为空。\n\n请输入用户名后点取确认按钮。"));
        sle_username_->setFocus();
        return;
    }
    const Text password = platform::trim(platform::to_text(sle_password_->text()));
    if (password.is_empty() || password.is_null()) {
        busy.release();
        platform::message_box(platform::gbk_text(u"登录"),
                              platform::gbk_text(u"口令为空。\n\n请输入口令后点取确认按钮。"));
        sle_password_->setFocus();
        return;
    }
    busy.release();  // the connection attempt shows its own busy pointer while it connects
    // The status is read afresh at each press, so a try after a failed one (-1) connects again,
    // while a transaction already connected only takes the name and password. connect_db has
    // reported any failure itself, so none is shown here.
    if (connect_db(trans_, user, password, not_yet_connected(trans_))) {
        close_with(user);
        return;
    }
    // The counter goes 0 to 1 to 2 on the first two failures; the third finds 2 and closes the
    // dialog, so attempts() never exceeds 2.
    if (ii_attempts < 2) {
        ++ii_attempts;
        sle_username_->setFocus();
        return;
    }
    platform::message_box(platform::gbk_text(u"用户登录"), platform::gbk_text(u"三次登录失败，退出登录"));
    close_with(Text());
}

// Ends with Accepted even for the empty text of the third failure, so the dialog code does not
// tell success from failure. The result is stored first because done() lets the caller's exec()
// return.
void w_login::close_with(const Text& result)
{
    result_ = result;
    done(QDialog::Accepted);
}

// Clears the result before the base class ends the dialog with Rejected.
void w_login::reject()
{
    result_ = Text();
    QDialog::reject();
}

// A left click on a caption puts the focus in the box beside it. The event is still passed on, so
// the label handles it as usual.
bool w_login::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == st_username_)
            sle_username_->setFocus(Qt::MouseFocusReason);
        else if (watched == st_password_)
            sle_password_->setFocus(Qt::MouseFocusReason);
    }
    return QDialog::eventFilter(watched, event);
}
