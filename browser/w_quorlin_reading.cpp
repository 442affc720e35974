// w_quorlin: a read under way (ReadSession). The window stays alive while the document arrives:
// the status line says how far the fetch has got, "取消" (shown once the read has lasted a moment)
// or Esc abandons it, and nothing that would change what is read (the patient list, the record
// list, "病人列表", "阅读病历") takes input until it ends, so no click or key made meanwhile is
// applied to another patient afterwards.
#include "browser/w_quorlin.h"

#include "browser/read_session.h"
#include "browser/read_words.h"
#include "platform/widgets/dataview/control.h"

#include <QLabel>
#include <QPushButton>

void w_quorlin::make_read_controls()
{
    read_ = std::make_unique<ReadSession>(
        *this, ReadSession::Controls{.cancel = cb_cancel_,
                                     .progress = st_read_,
                                     .held = {dw_patinward_, dw_mr_list_, cb_retrieve_, cb_read_},
                                     .disabled = {cb_retrieve_, cb_read_}});
    connect(read_.get(), &ReadSession::fetched, this, &w_quorlin::read_returned);
    // The library could not be bound: the system-error handling takes over, st_end and
    // st_result keep the last read's texts.
    connect(read_.get(), &ReadSession::unbound, this, [this] {
        st_end_->setText(end_before_read_);
        st_result_->setText(result_before_read_);
    });
    connect(read_.get(), &ReadSession::cancelled, this, &w_quorlin::read_cancelled);
}

bool w_quorlin::reading() const
{
    return read_->running();
}

void w_quorlin::cb_cancel_clicked()
{
    read_->cancel();
}

void w_quorlin::show_read_meaning(const QString& meaning)
{
    st_read_->setText(meaning);
    st_read_->setToolTip(meaning);
    st_result_->setToolTip(meaning);
    st_result_->setAccessibleDescription(meaning);
}
