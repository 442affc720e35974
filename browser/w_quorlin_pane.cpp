// w_quorlin: the reading pane. A document read is shown inside the window, its pages drawn by the
// program's page-drawing helper (platform::PageSource), right of the lists (the default). quorlin.ini [reader]
// pane=0 does without it: every read opens the word processor, as "用文字处理器打开" does here.
//
// Each read has a number; a page for any other read than the one shown is dropped. A new read, a
// patient change, the lock and the end of the run empty the pane at once; the lock also ends the
// helper, whose folder goes with it. "0   成功" stands once the first page is on the screen. A
// helper that dies or stops answering hands the read to the word processor, and the user is told.
#include "browser/w_quorlin.h"

#include "browser/read_session.h"
#include "browser/read_words.h"
#include "globals/mr.h"
#include "platform/core/gbk.h"
#include "platform/core/gbk_literal.h"
#include "platform/core/profile.h"
#include "platform/core/units.h"
#include "platform/widgets/dataview/control.h"
#include "platform/widgets/message_box.h"
#include "platform/widgets/page_source.h"
#include "platform/widgets/page_view.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr const char* engine_folder = "/usr/lib/libreoffice/program";

}  // namespace

bool w_quorlin::pane_setting()
{
    return platform::trim(platform::profile_string(gs_ini_file, "reader", "pane", "1")).bytes() != "0";
}

void w_quorlin::make_pane()
{
    if (!pane_setting() || copies_.pages_folder().isEmpty())
        return;
    platform::PageSource::Settings settings;
    settings.engine_folder = QString::fromLatin1(engine_folder);
    // Another helper speaking the same pipe (the tests' stand-in), else the program's own.
    settings.helper = QFile::decodeName(qgetenv("QUORLIN_PAGES_HELPER"));
    if (settings.helper.isEmpty())
        settings.helper = platform::PageSource::helper_path();
    if (settings.helper.isEmpty())
        return;
    pages_ = std::make_unique<platform::PageSource>(copies_.pages_folder(), settings);
    pane_ = new platform::PageView(centralWidget());
    pane_->setObjectName(QStringLiteral("pane"));
    pane_->setGeometry(platform::unit_rect(width_units, 8, pane_units - 14, 1640));
    cb_word_ = new QPushButton(QStringLiteral("用文字处理器打开"), pane_);
    cb_word_->setObjectName(QStringLiteral("cb_word"));
    cb_word_->setEnabled(false);
    pane_->bar().addWidget(cb_word_);
    connect(cb_word_, &QPushButton::clicked, this, [this] {
        if (!pane_file_.is_null())
            open_in_word_processor(pane_file_);
    });
    connect(pane_, &platform::PageView::page_wanted, this, [this](int page, int width_px, int zoom) {
        if (pane_read_ != 0)
            pages_->request(pane_read_, QByteArray(pane_file_.bytes().data(), qsizetype(pane_file_.bytes().size())),
                            page, width_px, zoom);
    });
    connect(pages_.get(), &platform::PageSource::page_ready, this,
            [this](unsigned read, int page, int pages, const QImage& image) {
                // Only the read on show: a late page of an earlier one is never drawn.
                if (read != pane_read_ || read == 0)
                    return;
                if (pane_->empty())
                    pane_->begin(pages);
                const bool fit = pane_->current_zoom() == platform::PageView::Zoom::fit_width;
                pane_->set_page(page, pages, image, fit ? image.width() : 0,
                                pane_->current_zoom() == platform::PageView::Zoom::large ? 1500 : 1000);
            });
    connect(pane_, &platform::PageView::first_page_painted, this, [this] {
        if (pane_read_ != 0 && !pane_reported_) {
            pane_reported_ = true;
            st_result_->setText(QStringLiteral("0   成功"));
            show_read_meaning(shown_words());
        }
    });
    connect(pages_.get(), &platform::PageSource::failed, this, [this](unsigned read, const QString& why) {
        if (read != pane_read_ || read == 0)
            return;
        const platform::Text file = pane_file_;
        const bool reported = pane_reported_;
        // The copy passes to the word processor before the pane lets it go.
        copies_.show_also(file, mr_view_copies::viewer::word_processor);
        clear_pane();
        // The pane cannot show it: the word processor does, and the user knows why.
        platform::message_box(platform::gbk_text(u"病历阅读"),
                              platform::to_text(why + QStringLiteral("，改用文字处理器打开。")),
                              platform::MessageIcon::information);
        if (!reported)
            st_result_->setText(QStringLiteral("0   成功"));
        open_in_word_processor(file);
    });
    make_split();
    // The pane's pages come after the record list on the way round with Tab.
    setTabOrder(dw_mr_list_->focus_widget(), pane_->focus_widget());
    // The engine starts while the user chooses a patient, not when the first record is read.
    QTimer::singleShot(0, pages_.get(), [this] { pages_->start(); });
}

bool w_quorlin::show_in_pane(const platform::Text& file)
{
    if (!pane_)
        return false;
    clear_pane();
    pane_read_ = ++reads_;
    pane_file_ = file;
    pane_reported_ = false;
    cb_word_->setEnabled(true);
    pane_->begin(1);
    return true;
}

void w_quorlin::clear_pane()
{
    if (!pane_)
        return;
    pane_read_ = 0;
    // A copy the word processor does not show as well goes with the page.
    if (!pane_file_.is_null())
        copies_.let_go(mr_view_copies::viewer::pane, pane_file_);
    pane_file_ = platform::Text();
    pane_->clear();
    cb_word_->setEnabled(false);
    pages_->close_document();
}

void w_quorlin::end_pane()
{
    if (!pane_)
        return;
    clear_pane();
    pages_->stop();
}

void w_quorlin::open_in_word_processor(const platform::Text& file)
{
    copies_.show_also(file, mr_view_copies::viewer::word_processor);
    platform::WordProcessor ole_word(word_processor_);
    bool shown = false;
    if (ole_word.connect() >= 0) {
        ole_word.set_visible(true);
        shown = ole_word.open(file, false, read_->title());
    }
    // "成功" is the fetch's; the words beside it say whether the document is on the screen.
    show_read_meaning(shown ? shown_words() : not_shown_words());
    read_->release_idle_lock();
    if (!shown)
        platform::message_box(platform::gbk_text(u"系统错误"), platform::gbk_text(u"打开WORD出错,请检查WORD!"),
                              platform::MessageIcon::information);
    // A profile that is not ours is never used: the user is told what is wrong, by name.
    if (!shown && !word_processor_.refusal().isEmpty())
        platform::message_box(platform::gbk_text(u"病历阅读"), platform::to_text(word_processor_.refusal()),
                              platform::MessageIcon::stop);
    ole_word.release();
}
