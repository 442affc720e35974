#pragma once
// A one-line edit box with a lowered 3D border, white inside.

#include <QLineEdit>

namespace platform {

class LoweredEdit : public QLineEdit {
public:
    explicit LoweredEdit(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace platform
