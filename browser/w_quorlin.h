#pragma once
// The program's working window, "病历阅读".

#include <QMainWindow>

class w_quorlin : public QMainWindow {
    Q_OBJECT
public:
    explicit w_quorlin(QWidget* parent = nullptr);
};
