// w_quorlin: the record list, the current document and reading it.
#include "browser/w_quorlin.h"

#include "app/mr.h"
#include "browser/access_trail.h"
#include "platform/busy_pointer.h"
#include "platform/dataview/control.h"
#include "platform/gbk.h"
#include "platform/gbk_literal.h"
#include "platform/idle_watch.h"
#include "platform/message_box.h"
#include "platform/word_processor.h"
#include "recordpath/f_get_remote_file_name.h"
#include "recordpath/f_select_current_row.h"

#include <QLabel>
#include <QScopedValueRollback>
#include <QTime>
#include <limits>

using platform::Text;

namespace {

QString time_of_day()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

bool fits_in_16_bits(double number)
{
    return number >= std::numeric_limits<short>::min() && number <= std::numeric_limits<short>::max();
}

void show_in_word_processor(const Text& file)
{
    platform::WordProcessor ole_word;
    bool shown = false;
    if (ole_word.connect() >= 0) {
        ole_word.set_visible(true);
        shown = ole_word.open(file, false);
    }
    if (!shown)
        platform::message_box(platform::gbk_text(u"系统错误"), platform::gbk_text(u"打开WORD出错,请检查WORD!"),
                              platform::MessageIcon::information);
    ole_word.release();
}

}  // namespace

void w_quorlin::fill_record_list(const Text& patient_id, const platform::SqlArg& visit_id)
{
    filling_records_ = true;
    const long rows = dw_mr_list_->retrieve({patient_id, visit_id});
    filling_records_ = false;
    // Whatever was current belonged to the patient before: it must not be read for this one.
    if (rows < 1)
        forget_current_document();
}

void w_quorlin::forget_current_document()
{
    gs_remote_file = Text();
    st_path_->setText(QString());
    trail_->document(Text(), 0, 0);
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
    const Text patient_id = dw_mr_list_->getitemstring(currentrow, "patient_id");
    const double visit_number = dw_mr_list_->getitemnumber(currentrow, "visit_id").value_or(0);
    const double file_number = dw_mr_list_->getitemnumber(currentrow, "file_no").value_or(0);
    // The numbers travel in 16 bits: one beyond them names no document, and must not wrap
    // round to another document's number.
    if (!fits_in_16_bits(visit_number) || !fits_in_16_bits(file_number)) {
        forget_current_document();
        return;
    }
    const auto visit_id = static_cast<short>(visit_number);
    const auto file_no = static_cast<short>(file_number);
    gs_remote_file = f_get_remote_file_name(patient_id, visit_id, file_no);
    trail_->document(patient_id, visit_id, file_no);
    st_path_->setText(platform::to_qstring(gs_remote_file));
}

void w_quorlin::cb_read_clicked()
{
    // The idle lock waits for the read, the word processor's start included.
    const platform::IdleWatch::Hold reading(*idle_);
    QScopedValueRollback<bool> in_read(reading_, true);
    mr_view_copy copy = copies_.make();
    st_start_->setText(QStringLiteral("开始时间:") + time_of_day());
    // A folder or file that is not ours is never written: the read fails as an unwritable
    // local file does.
    short code = -5;
    if (copy.made()) {
        // The fetch blocks the window: what it is doing is on the screen before it starts.
        platform::BusyPointer busy;
        st_start_->repaint();
        code = get_file(gu_filesystem.ip, gs_remote_file, copy.file(), 1);
    }
    trail_->read(g_db_user, gs_remote_file, code);
    st_end_->setText(QStringLiteral("结束时间:") + time_of_day());
    st_result_->setText(QString::number(code));
    if (code != 0) {
        st_result_->setText(st_result_->text() + QStringLiteral("   失败"));
        if (!copy.made())
            platform::message_box(platform::gbk_text(u"病历阅读"), platform::to_text(copy.refusal()),
                                  platform::MessageIcon::stop);
        return;
    }
    st_result_->setText(st_result_->text() + QStringLiteral("   成功"));
    show_in_word_processor(copies_.keep_shown(std::move(copy)));
}
