#include "browser/read_session.h"

#include "browser/read_words.h"
#include "transfer/vantor.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

namespace {

constexpr int progress_interval_ms = 200;

}  // namespace

ReadSession::ReadSession(QWidget& window, Controls controls)
    : controls_(std::move(controls)), cancel_key_(new QShortcut(QKeySequence(Qt::Key_Escape), &window)),
      gate_(controls_.held)
{
    QPushButton* cancel = controls_.cancel;
    cancel->hide();
    // It takes the focus once it shows: Enter held or pressed again after the one that started
    // the read must not abandon it. Esc and Space do.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &ReadSession::cancel);
    cancel_key_->setEnabled(false);
    connect(cancel_key_, &QShortcut::activated, this, &ReadSession::cancel);
    progress_.setInterval(progress_interval_ms);
    connect(&progress_, &QTimer::timeout, this, [this] {
        offer_cancel();
        show_progress();
    });
}

ReadSession::~ReadSession() = default;

// From the first moment no input reaches what would change the document read or start another
// read, and Esc abandons it; nothing changes on the screen, so a quick read moves neither the
// focus nor a button's look.
void ReadSession::begin(const platform::Text& host, const platform::Text& remote, const QString& title,
                        std::shared_ptr<mr_view_copy> copy, platform::IdleWatch& idle)
{
    remote_ = remote;
    title_ = title;
    copy_ = std::move(copy);
    running_ = true;
    hold_.emplace(idle);
    cancel_key_->setEnabled(true);
    gate_.shut();
    progress_.start();
    fetch_ = std::make_unique<document_fetch>(host, remote_, copy_->file(), copy_->pipe(), copy_);
    connect(fetch_.get(), &document_fetch::returned, this, &ReadSession::fetch_returned);
    show_progress();
}

// A read still under way at its first progress report offers "取消", which takes the focus (keys
// meant for the lists would be dropped, and a button that loses it while disabled would pass it
// on); the buttons that start a read or refill the list are then disabled.
void ReadSession::offer_cancel()
{
    if (!running_ || controls_.cancel->isVisible())
        return;
    focus_before_ = QApplication::focusWidget();
    controls_.cancel->show();
    controls_.cancel->setFocus(Qt::OtherFocusReason);
    for (QPushButton* button : controls_.disabled)
        button->setEnabled(false);
}

void ReadSession::show_progress()
{
    if (!fetch_)
        return;
    const QString text = fetch_->turn_came() ? receiving_words(fetch_->bytes_received()) : waiting_words();
    controls_.progress->setText(text);
    controls_.progress->setToolTip(QString());
}

void ReadSession::fetch_returned(short code)
{
    // Deleted once this signal is over.
    document_fetch* fetch = fetch_.release();
    fetch->deleteLater();
    fetch->release_target();
    // Kept for the reader when the fetch succeeded, else removed here, before anything is said
    // about the failure.
    std::shared_ptr<mr_view_copy> copy = std::move(copy_);
    if (code != VANTOR_OK)
        copy.reset();
    // The idle lock waits until the read is over, the document shown included, but not for an
    // answer to a message (release_idle_lock).
    struct release_at_end {
        std::optional<platform::IdleWatch::Hold>& hold;
        ~release_at_end() { hold.reset(); }
    } idle_hold{hold_};
    end();
    if (fetch->failed()) {
        emit unbound();
        fetch->rethrow_failure();
    }
    emit fetched(code, std::move(copy));
}

void ReadSession::cancel()
{
    if (!running_)
        return;
    // The thread goes on until the library returns; what it fetched is never shown, and its copy
    // goes once the library has let it go.
    fetch_.reset();
    copy_.reset();
    end();
    hold_.reset();
    emit cancelled();
}

void ReadSession::release_idle_lock()
{
    hold_.reset();
}

void ReadSession::end()
{
    progress_.stop();
    cancel_key_->setEnabled(false);
    gate_.open();
    for (QPushButton* button : controls_.disabled)
        button->setEnabled(true);
    QPushButton* cancel = controls_.cancel;
    const bool had_focus = cancel->hasFocus();
    if (had_focus && focus_before_ && focus_before_->isEnabled() && focus_before_->isVisible())
        focus_before_->setFocus(Qt::OtherFocusReason);
    else if (had_focus && !controls_.disabled.empty())
        controls_.disabled.back()->setFocus(Qt::OtherFocusReason);
    cancel->hide();
    focus_before_ = nullptr;
    running_ = false;
}
