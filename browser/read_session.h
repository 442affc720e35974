#pragma once
// A read under way in the working window, from the click until the fetch has returned or was
// abandoned. Meanwhile nothing that would change what is read takes input (the widgets held),
// the idle lock waits, the progress label says how far the fetch has got, and once the read has
// lasted a moment "取消" shows and takes the focus, which goes back where it was at the end. "取消"
// and Esc abandon it.
//
// The session outlives its reads: what the last one read and its title stay for the word
// processor, which may open the document again later.

#include "browser/document_fetch.h"
#include "browser/mr_view_copies.h"
#include "platform/core/idle_watch.h"
#include "platform/core/text.h"
#include "platform/widgets/input_gate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QShortcut;

class ReadSession : public QObject {
    Q_OBJECT
public:
    // The window's controls a read works (the window owns them).
    struct Controls {
        QPushButton* cancel;  // "取消", hidden but while a read lasts
        QLabel* progress;  // how far the fetch has got
        std::vector<QPointer<QWidget>> held;  // take no input while a read runs
        // Disabled while "取消" shows (they would start a read or refill the list); the last one
        // takes the focus back from "取消" when the widget that had it cannot.
        std::vector<QPushButton*> disabled;
    };
    // Esc abandons a read in `window`.
    ReadSession(QWidget& window, Controls controls);
    ~ReadSession() override;
    ReadSession(const ReadSession&) = delete;
    ReadSession& operator=(const ReadSession&) = delete;

    bool running() const { return running_; }
    // Fetches `remote` from `host` into `copy`; `idle` is held off until the read is over.
    void begin(const platform::Text& host, const platform::Text& remote, const QString& title,
               std::shared_ptr<mr_view_copy> copy, platform::IdleWatch& idle);
    // Abandons the read under way (nothing without one); its document is never shown, and its
    // copy goes once the library has let it go.
    void cancel();
    // The idle lock need wait no longer for this read (a message left open must not hold it off).
    void release_idle_lock();

    // What the last read read, and whose record it is (for the word processor's title bar).
    const platform::Text& remote() const { return remote_; }
    const QString& title() const { return title_; }

signals:
    // The fetch has returned with the library's code and the read's controls are as before it.
    // `copy`: the read's copy when the code says the whole document is in it, else none (its file
    // already gone). The idle lock waits until the handlers have returned, unless released.
    void fetched(short code, std::shared_ptr<mr_view_copy> copy);
    // The library could not be bound: its failure is thrown, on the window's thread, once this returns.
    void unbound();
    // cancel() ended a read.
    void cancelled();

private:
    void offer_cancel();
    void show_progress();
    void fetch_returned(short code);
    void end();

    Controls controls_;
    QShortcut* cancel_key_;
    platform::InputGate gate_;
    QTimer progress_;
    bool running_ = false;
    std::unique_ptr<document_fetch> fetch_;
    std::optional<platform::IdleWatch::Hold> hold_;
    QPointer<QWidget> focus_before_;
    platform::Text remote_;
    QString title_;
    // Shared with the fetch, which holds it until the library has returned.
    std::shared_ptr<mr_view_copy> copy_;
};
