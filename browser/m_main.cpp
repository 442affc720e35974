/*
 * Builds two menus of one action each and forwards both actions to the window the bar belongs to.
 */
#include "browser/m_main.h"

#include "browser/about_quorlin.h"
#include "browser/w_quorlin.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>

m_main::m_main(w_quorlin& window) : QMenuBar(&window)
{
    setObjectName(QStringLiteral("m_main"));
    m_file_ = addMenu(QStringLiteral("文件"));
    m_file_->setObjectName(QStringLiteral("m_file"));
    m_exit_ = m_file_->addAction(QStringLiteral("退出"));
    m_exit_->setObjectName(QStringLiteral("m_exit"));
    m_close_ = addMenu(QStringLiteral("帮助"));
    m_close_->setObjectName(QStringLiteral("m_close"));
    m_about_ = m_close_->addAction(QStringLiteral("关于病历阅读"));
    m_about_->setObjectName(QStringLiteral("m_about"));

    // The window is the context object of both connections, so Qt drops them with it and the
    // captured reference is not used afterwards.
    connect(m_exit_, &QAction::triggered, &window, [&window] { window.cb_1_clicked(); });
    connect(m_about_, &QAction::triggered, &window, [&window] { show_about_quorlin(&window); });

    // F10 opens "文件" (the style's Alt key highlights it): 退出 is a Down and an Enter away.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &window);
    // Activating the menu's own action in the bar pops the menu open.
    connect(f10, &QShortcut::activated, this, [this] { setActiveAction(m_file_->menuAction()); });
}
