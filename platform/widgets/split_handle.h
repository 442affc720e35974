#pragma once
// A bar between two parts of a window laid out by hand, which the user drags sideways to give one
// part more of the width and the other less. The handle only reports where the user wants the
// boundary; the window decides how far it may go and lays both parts out (and the handle with them).

#include <QWidget>

namespace platform {

class SplitHandle : public QWidget {
    Q_OBJECT
public:
    explicit SplitHandle(QWidget* parent = nullptr);

signals:
    // While dragging: the handle's left edge would be at `x`, in its parent's coordinates.
    void dragged(int x);
    // The drag is over: the place the handle stands at now is the user's choice.
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int grab_x_ = -1;  // where in the handle the drag took hold; -1 when not dragging
};

}  // namespace platform
