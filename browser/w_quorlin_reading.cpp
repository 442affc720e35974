// w_quorlin: a read under way. The window stays alive while the document arrives: the status
// line says how far the fetch has got, "取消" or Esc abandons it, and nothing that would change
// what is read (the patient list, the record list, "病人列表", "阅读病历") takes input until
// it ends, so no click or key made meanwhile is applied to another patient afterwards.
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
    // It takes the focus when a read starts: Enter held or pressed again after the one that
    // started the read must not abandon it. Esc and Space do.
    cb_cancel_->setAutoDefault(false);
    connect(cb_cancel_, &QPushButton::clicked, this, &w_quorlin::cb_cancel_clicked);
    cancel_key_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancel_key_->setEnabled(false);
    connect(cancel_key_, &QShortcut::activated, this, &w_quorlin::cb_cancel_clicked);
    read_gate_ = std::make_unique<platform::InputGate>(std::vector<QPointer<QWidget>>{dw_patinward_, dw_mr_list_});
    read_progress_ = new QTimer(this);
    read_progress_->setInterval(progress_interval_ms);
    connect(read_progress_, &QTimer::timeout, this, &w_quorlin::show_read_progress);
}

void w_quorlin::begin_read()
{
    reading_ = true;
    read_hold_.emplace(*idle_);
    // The focus goes to "取消": keys meant for the lists would be dropped, and a button that
    // loses it while disabled would pass it on.
    focus_before_read_ = QApplication::focusWidget();
    cb_cancel_->show();
    cb_cancel_->setFocus(Qt::OtherFocusReason);
    cancel_key_->setEnabled(true);
    take_read_inputs(false);
    read_progress_->start();
}

// What would change the document read, or start another read, takes no input: every click
// and key is dropped, so none is applied once the read is over. The lists keep their look (a
// quick read makes nothing flicker; the busy pointer is over them), the buttons are disabled.
void w_quorlin::take_read_inputs(bool enabled)
{
    if (enabled)
        read_gate_->open();
    else
        read_gate_->shut();
    cb_retrieve_->setEnabled(enabled);
    cb_read_->setEnabled(enabled);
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
    take_read_inputs(true);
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
