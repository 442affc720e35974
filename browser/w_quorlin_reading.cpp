// w_quorlin: a read under way. The window stays alive while the document arrives: the status
// line says how far the fetch has got, "取消" (shown once the read has lasted a moment) or Esc
// abandons it, and nothing that would change what is read (the patient list, the record list,
// "病人列表", "阅读病历") takes input until it ends, so no click or key made meanwhile is
// applied to another patient afterwards.
#include "browser/w_quorlin.h"

#include "browser/document_fetch.h"
#include "browser/read_words.h"
#include "platform/widgets/dataview/control.h"
#include "platform/widgets/input_gate.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace {

constexpr int progress_interval_ms = 200;

}  // namespace

void w_quorlin::make_read_controls()
{
    cb_cancel_->hide();
    // It takes the focus once it shows: Enter held or pressed again after the one that started
    // the read must not abandon it. Esc and Space do.
    cb_cancel_->setAutoDefault(false);
    connect(cb_cancel_, &QPushButton::clicked, this, &w_quorlin::cb_cancel_clicked);
    cancel_key_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancel_key_->setEnabled(false);
    connect(cancel_key_, &QShortcut::activated, this, &w_quorlin::cb_cancel_clicked);
    read_gate_ = std::make_unique<platform::InputGate>(
        std::vector<QPointer<QWidget>>{dw_patinward_, dw_mr_list_, cb_retrieve_, cb_read_});
    read_progress_ = new QTimer(this);
    read_progress_->setInterval(progress_interval_ms);
    connect(read_progress_, &QTimer::timeout, this, [this] {
        offer_cancel();
        show_read_progress();
    });
}

// From the first moment no input reaches what would change the document read or start another
// read, and Esc abandons it; nothing changes on the screen, so a quick read moves neither the
// focus nor a button's look.
void w_quorlin::begin_read()
{
    reading_ = true;
    read_hold_.emplace(*idle_);
    cancel_key_->setEnabled(true);
    read_gate_->shut();
    read_progress_->start();
}

// A read still under way at its first progress report offers "取消", which takes the focus (keys
// meant for the lists would be dropped, and a button that loses it while disabled would pass it
// on); the buttons that start a read or refill the list are then disabled.
void w_quorlin::offer_cancel()
{
    if (!reading_ || cb_cancel_->isVisible())
        return;
    focus_before_read_ = QApplication::focusWidget();
    cb_cancel_->show();
    cb_cancel_->setFocus(Qt::OtherFocusReason);
    cb_retrieve_->setEnabled(false);
    cb_read_->setEnabled(false);
}

void w_quorlin::show_read_progress()
{
    if (!fetch_)
        return;
    const QString text = fetch_->turn_came() ? receiving_words(fetch_->bytes_received()) : waiting_words();
    st_read_->setText(text);
    st_read_->setToolTip(QString());
}

void w_quorlin::end_read()
{
    read_progress_->stop();
    cancel_key_->setEnabled(false);
    read_gate_->open();
    cb_retrieve_->setEnabled(true);
    cb_read_->setEnabled(true);
    const bool had_focus = cb_cancel_->hasFocus();
    if (had_focus && focus_before_read_ && focus_before_read_->isEnabled() && focus_before_read_->isVisible())
        focus_before_read_->setFocus(Qt::OtherFocusReason);
    else if (had_focus)
        cb_read_->setFocus(Qt::OtherFocusReason);
    cb_cancel_->hide();
    focus_before_read_ = nullptr;
    reading_ = false;
}

void w_quorlin::show_read_meaning(const QString& meaning)
{
    st_read_->setText(meaning);
    st_read_->setToolTip(meaning);
    st_result_->setToolTip(meaning);
    st_result_->setAccessibleDescription(meaning);
}
