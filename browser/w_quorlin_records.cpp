// w_quorlin: the record list, the current document and reading it.
#include "browser/w_quorlin.h"

#include "browser/access_trail.h"
#include "browser/document_keys.h"
#include "browser/document_title.h"
#include "browser/read_session.h"
#include "browser/read_words.h"
#include "browser/window_lock.h"
#include "globals/mr.h"
#include "platform/core/gbk.h"
#include "platform/core/gbk_literal.h"
#include "platform/core/whole_number.h"
#include "platform/widgets/dataview/control.h"
#include "platform/widgets/message_box.h"
#include "platform/widgets/word_processor.h"
#include "recordpath/carried_patient_id.h"
#include "recordpath/f_get_remote_file_name.h"
#include "recordpath/f_select_current_row.h"
#include "transfer/vantor.h"

#include <QGroupBox>
#include <QLabel>
#include <QTime>

using platform::Text;

namespace {

QString time_of_day()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

}  // namespace

void w_quorlin::fill_record_list(const Text& patient_id, const platform::SqlArg& visit_id)
{
    gb_2_->setTitle(QStringLiteral("病历列表"));
    filling_records_ = true;
    const long rows = dw_mr_list_->retrieve({patient_id, visit_id});
    filling_records_ = false;
    // Whatever was current belonged to the patient before: it must not be read for this one.
    if (rows < 1)
        forget_current_document();
}

void w_quorlin::forget_current_document(no_document why)
{
    gs_remote_file = Text();
    st_path_->setText(QString());
    trail_->document(Text(), 0, 0);
    unreadable_ = why;
    const QString note = no_document_words(why).meaning;
    gb_2_->setTitle(note.isEmpty() ? QStringLiteral("病历列表") : QStringLiteral("病历列表（%1）").arg(note));
}

// The row's documents cannot be selected by its keys: none is listed, none can be read.
void w_quorlin::show_no_documents(no_document why)
{
    dw_mr_list_->reset();
    forget_current_document(why);
}

void w_quorlin::dw_mr_list_retrieveend(long rowcount)
{
    // The row 1 the fill made current is passed over; the last row is the one that counts.
    filling_records_ = false;
    if (rowcount < 1)
        return;
    if (dw_mr_list_->getrow() == rowcount)
        dw_mr_list_rowfocuschanged(rowcount);
    else
        dw_mr_list_->setrow(rowcount);
    dw_mr_list_->scrolltorow(rowcount);
}

void w_quorlin::dw_mr_list_rowfocuschanged(long currentrow)
{
    if (filling_records_)
        return;
    f_select_current_row(*dw_mr_list_);
    dw_mr_list_->setrowfocusindicator(platform::dataview::RowFocusIndicator::hand);
    if (currentrow < 1)
        return;
    // The row's own keys, exactly as the database gave them, or why they name no document.
    const auto named = row_document(dw_mr_list_->store(), currentrow);
    if (const auto* why = std::get_if<no_document>(&named))
        return forget_current_document(*why);
    const auto& [patient_id, visit_id, file_no] = std::get<document_keys>(named);
    gs_remote_file = f_get_remote_file_name(patient_id, visit_id, file_no);
    trail_->document(patient_id, visit_id, file_no);
    st_path_->setText(platform::to_qstring(gs_remote_file));
    unreadable_.reset();
    gb_2_->setTitle(QStringLiteral("病历列表"));
}

void w_quorlin::cb_read_clicked()
{
    // One read at a time. While it runs nothing that starts another takes input; a call made
    // anyway (a double-click that was on its way) does nothing.
    if (reading())
        return;
    // Nothing is sent for a document nobody chose, or one whose keys cannot be carried.
    if (unreadable_) {
        const bool refused = *unreadable_ != no_document::none_chosen;
        platform::message_box(platform::gbk_text(u"病历阅读"),
                              platform::to_text(no_document_words(*unreadable_).advice),
                              refused ? platform::MessageIcon::exclamation : platform::MessageIcon::information);
        return;
    }
    // What the pane showed was the last read's: it goes before this one begins.
    clear_pane();
    auto copy = std::make_shared<mr_view_copy>(copies_.make());
    st_start_->setText(QStringLiteral("开始时间:") + time_of_day());
    // A folder or file that is not ours is never written: the read fails as an unwritable
    // local file does, and the user is told why.
    if (!copy->made()) {
        report_fetch(gs_remote_file, VANTOR_ERR_LOCAL_FILE, copy->refusal());
        return;
    }
    // Until the fetch returns, the last read's end and outcome must not pass for this one's.
    end_before_read_ = st_end_->text();
    result_before_read_ = st_result_->text();
    st_end_->setText(QString());
    st_result_->setText(QStringLiteral("读取中"));
    st_result_->setToolTip(QString());
    read_->begin(gu_filesystem.ip, gs_remote_file, document_title(*dw_patinward_, *dw_mr_list_), std::move(copy),
                 lock_->idle_watch());
}

void w_quorlin::read_returned(short code, std::shared_ptr<mr_view_copy> copy)
{
    if (!report_fetch(read_->remote(), code, QString()))
        return;

    // From here on the copy is the pane's or the word processor's (and stays when none can be
    // reached). In the pane "0   成功" waits until the first page is on the screen.
    const Text file = copies_.keep_shown(std::move(*copy),
                                         pane_ ? mr_view_copies::viewer::pane : mr_view_copies::viewer::word_processor);
    if (show_in_pane(file)) {
        st_result_->setText(QStringLiteral("0"));
        read_->release_idle_lock();
        return;
    }
    open_in_word_processor(file);
}

void w_quorlin::word_processor_failed()
{
    show_read_meaning(not_shown_words());
    platform::message_box(platform::gbk_text(u"系统错误"), platform::gbk_text(u"打开WORD出错,请检查WORD!"),
                          platform::MessageIcon::information);
}

bool w_quorlin::report_fetch(const Text& remote_file, short code, const QString& refusal)
{
    trail_->read(g_db_user, remote_file, code);
    st_end_->setText(QStringLiteral("结束时间:") + time_of_day());
    st_result_->setText(QString::number(code));
    if (code == VANTOR_OK) {
        st_result_->setText(st_result_->text() + QStringLiteral("   成功"));
        return true;
    }
    st_result_->setText(st_result_->text() + QStringLiteral("   失败"));
    const read_words words = fetch_words(code);
    show_read_meaning(words.meaning);
    // A message left open must not hold the idle lock off: the lock closes it.
    read_->release_idle_lock();
    if (!refusal.isEmpty())
        platform::message_box(platform::gbk_text(u"病历阅读"), platform::to_text(refusal), platform::MessageIcon::stop);
    else
        platform::message_box(platform::gbk_text(fetch_failure_title()), platform::gbk_text(words.advice),
                              platform::MessageIcon::exclamation);
    return false;
}

void w_quorlin::read_cancelled()
{
    st_end_->setText(QStringLiteral("结束时间:") + time_of_day());
    st_result_->setText(QStringLiteral("已取消"));
    show_read_meaning(abandoned_words());
}
