#pragma once
// The menu bar of w_quorlin: "文件" with "退出" (runs the handling of the window's "关闭"), and
// "帮助" with "关于病历阅读" (the program's name, version and the libraries it runs on). From the
// keyboard: Alt alone or F10 reaches it.

#include <QMenuBar>

class QAction;
class QMenu;
class w_quorlin;

class m_main : public QMenuBar {
    Q_OBJECT
public:
    explicit m_main(w_quorlin& window);

private:
    QMenu* m_file_;
    QAction* m_exit_;
    QMenu* m_close_;
    QAction* m_about_;
};
