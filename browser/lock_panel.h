#pragma once
// The panel that stands in for the main window's contents while it is locked: it names the
// logged-in user and asks for the password, which is checked by a connection of its own with
// the profile of the program's connection, closed again at once (the program's connection is
// not touched). A refused password is reported as at the login; after the third refusal the
// panel says so as the login does and gives up: the program is to end. A database that cannot be
// reached has refused nothing: the panel says so, counts nothing and stays. When the lock closed
// the documents the program had open in the word processor, the panel says so.

#include "platform/core/text.h"
#include "platform/core/transaction.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class lock_panel : public QWidget {
    Q_OBJECT
public:
    lock_panel(const platform::Transaction& profile, const platform::Text& db_user, const platform::Text& operator_name,
               QWidget* parent = nullptr);

    // A new lock: the password box empty and focused, no failures yet; `documents_closed`: the
    // lock closed the documents on screen (a read after unlocking opens one again).
    void begin(bool documents_closed = false);
    short failures() const { return failures_; }

signals:
    void unlocked();
    void given_up();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cb_unlock_clicked();

    const platform::Transaction& profile_;
    short failures_ = 0;
    QLabel* st_locked_;
    QLabel* st_user_;
    QLabel* st_documents_;
    QLabel* st_password_;
    QLineEdit* sle_password_;
    QPushButton* cb_unlock_;
};

enum class password_check { accepted, refused, unreachable };

// Connects a transaction of its own with the profile's fields, the profile's user name and the
// password, then disconnects it. A refusal has been reported as at the login when it returns
// refused; unreachable (the database did not answer, so it refused nothing) is left to the caller.
password_check check_password(const platform::Transaction& profile, const platform::Text& password);
