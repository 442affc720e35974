#pragma once
// Driving the login dialog as a user does.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace test_support {

inline QLineEdit* edit_of(QWidget* dialog, const char* name)
{
    return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
}

inline QPushButton* button_of(QWidget* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

// Replaces the box's text by typing.
inline void type_into(QWidget* dialog, const char* name, const QString& text)
{
    QLineEdit* edit = edit_of(dialog, name);
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Types the user name and the password and presses OK.
inline void log_in(QWidget* dialog, const QString& user, const QString& password)
{
    type_into(dialog, "sle_username", user);
    type_into(dialog, "sle_password", password);
    QTest::mouseClick(button_of(dialog, "cb_ok"), Qt::LeftButton);
}

}  // namespace test_support
