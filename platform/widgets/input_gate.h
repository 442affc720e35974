#pragma once
// Holds the user's input off some widgets for a while: while shut, every click, key, wheel turn
// and touch aimed at them (or at anything inside them) is dropped, not kept for later, and the
// pointer over them is the busy one. Their look does not change otherwise, so a short wait
// makes nothing flicker.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace platform {

class InputGate : public QObject {
public:
    explicit InputGate(std::vector<QPointer<QWidget>> widgets);
    ~InputGate() override;
    InputGate(const InputGate&) = delete;
    InputGate& operator=(const InputGate&) = delete;

    void shut();
    void open();
    bool is_shut() const { return shut_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QPointer<QWidget>> widgets_;
    bool shut_ = false;
};

}  // namespace platform
