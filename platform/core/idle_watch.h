#pragma once
// Notices when nobody has used the keyboard or the mouse of the program for a while. Any key,
// click, wheel turn or mouse movement in any of its windows starts the time anew. While a Hold
// lives (a document being read, say), the time does not run out; when the last one ends, the
// time starts anew. An interval of zero turns the watch off.

#include <QObject>
#include <QTimer>
#include <chrono>

namespace platform {

class IdleWatch : public QObject {
    Q_OBJECT
public:
    explicit IdleWatch(std::chrono::milliseconds after);
    ~IdleWatch() override;
    IdleWatch(const IdleWatch&) = delete;
    IdleWatch& operator=(const IdleWatch&) = delete;

    bool enabled() const { return after_.count() > 0; }
    std::chrono::milliseconds after() const { return after_; }

    class Hold {
    public:
        explicit Hold(IdleWatch& watch);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        IdleWatch& watch_;
    };

    // Starts the time anew (as input does).
    void restart();

signals:
    void idle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ran_out();

    std::chrono::milliseconds after_;
    QTimer timer_;
    int holds_ = 0;
};

}  // namespace platform
