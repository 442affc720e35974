#pragma once
// Type-to-find on a list: letters and digits typed while the list has the focus make a search
// text; each change of it is handed to `search`, which makes the row it finds current and says
// whether it found one. What is typed shows in a small label over the list. A pause ends the
// search, as do Esc (which only clears it), any other key (which then does its usual work:
// Enter reads, the arrows move), a click, or another window taking the keys. Backspace takes
// back the last letter.
//
// A search keeps its keys while it lasts even when making a row current moves the focus away
// from the list (to a list that follows it, say): keys go to the search for as long as it is
// running and the focus stays inside the list's window; when it ends, the focus is wherever
// the row change left it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

class QKeyEvent;
class QLabel;
class QWidget;

namespace platform {

class TypeAhead : public QObject {
    Q_OBJECT
public:
    // `search(typed, first)`: `first` is true for the first letter of a new search.
    using Search = std::function<bool(const QString& typed, bool first)>;

    TypeAhead(QWidget& list, Search search, std::chrono::milliseconds pause = std::chrono::milliseconds(1000));
    ~TypeAhead() override;
    TypeAhead(const TypeAhead&) = delete;
    TypeAhead& operator=(const TypeAhead&) = delete;

    bool active() const { return !typed_.isEmpty(); }
    const QString& typed() const { return typed_; }
    const QLabel& label() const { return *label_; }
    void finish();

signals:
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool key(QKeyEvent& event);
    void changed(bool first);

    QPointer<QWidget> list_;
    Search search_;
    QTimer pause_;
    QLabel* label_;  // owned by the list
    QString typed_;
};

}  // namespace platform
