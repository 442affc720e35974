#pragma once
// The login dialog: user name and password, three connection attempts. Closes with the user
// name that connected, or with the empty string after Cancel (Esc, the title-bar box) or the
// third failure.

#include "platform/core/text.h"
#include "platform/core/transaction.h"

#include <QDialog>

class QLabel;
class QPushButton;
class select_all_edit;

class w_login : public QDialog {
    Q_OBJECT
public:
    w_login(platform::Transaction& trans, platform::Text appini, QWidget* parent = nullptr);

    // The opening handling: loads the profile, fills the user name, places the focus and centres
    // the dialog. false when the initialisation file cannot be read: the program is to end and
    // the dialog must not be shown.
    bool open_event();

    // What the dialog closed with.
    const platform::Text& result_text() const { return result_; }
    short attempts() const { return ii_attempts; }

    void reject() override;  // Cancel, Esc and the title-bar box

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cb_ok_clicked();
    void close_with(const platform::Text& result);

    platform::Transaction& trans_;
    platform::Text appini_;
    platform::Text result_;
    short ii_attempts = 0;

    QLabel* st_username_;
    select_all_edit* sle_username_;
    QLabel* st_password_;
    select_all_edit* sle_password_;
    QPushButton* cb_ok_;
    QPushButton* cb_cancel_;
};
