/*
 * Builds the about text from the versions of the program, Qt and the ODBC driver manager, and
 * shows it in a modal message box.
 */
#include "browser/about_quorlin.h"

#include "platform/core/odbc_version.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

QString about_quorlin_text()
{
    // Without a driver manager the last line says that it is not installed. qVersion() names the
    // Qt loaded at run time.
    const auto odbc = platform::odbc_driver_manager_version();
    return QStringLiteral("病历阅读 (quorlin)\n版本 %1\n\n运行于\nQt %2\n%3")
        .arg(QStringLiteral(QUORLIN_VERSION), QString::fromLatin1(qVersion()),
             odbc ? *odbc : QStringLiteral("ODBC 驱动程序管理器：未安装"));
}

void show_about_quorlin(QWidget* parent)
{
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("about_quorlin"));
    box.setWindowTitle(QStringLiteral("关于病历阅读"));
    box.setText(about_quorlin_text());
    box.setIconPixmap(QApplication::windowIcon().pixmap(48, 48));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}
