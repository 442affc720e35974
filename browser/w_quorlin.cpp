#include "browser/w_quorlin.h"

#include "browser/access_trail.h"
#include "browser/m_main.h"
#include "browser/outage_notice.h"
#include "browser/patient_search.h"
#include "browser/read_session.h"
#include "browser/window_lock.h"
#include "globals/mr.h"
#include "platform/core/pinyin.h"
#include "platform/core/units.h"
#include "platform/widgets/colours.h"
#include "platform/widgets/dataview/control.h"
#include "platform/widgets/screen.h"
#include "platform/widgets/window_place.h"
#include "views/d_browse_mr.h"
#include "views/d_pat_info.h"
#include "views/d_pat_inward_all.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <utility>

using platform::dataview::Control;

namespace {

QFont arial_10()
{
    QFont font(QStringLiteral("Arial"), 10);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace

w_quorlin::w_quorlin(QWidget* parent) : QMainWindow(parent), word_processor_(copies_.office_folder())
{
    setObjectName(QStringLiteral("w_quorlin"));
    setWindowTitle(QStringLiteral("病历阅读"));
    menu_ = new m_main(*this);
    setMenuBar(menu_);
    make_controls();
    make_ward_helpers();
    install_outage_notice(sqlca);
    // Once the user has closed the word processor, only the pane may still show a copy.
    connect(&word_processor_, &platform::WordProcessorInstance::documents_closed, this,
            [this] { copies_.let_go(mr_view_copies::viewer::word_processor); });
    // After the watch's own turn (the box waits for the user).
    connect(&word_processor_, &platform::WordProcessorInstance::open_failed, this, &w_quorlin::word_processor_failed,
            Qt::QueuedConnection);
    resize(minimumSize());
}

void w_quorlin::make_controls()
{
    auto* area = new QWidget(this);
    setCentralWidget(area);

    auto group = [area](const char* name, const QString& title, QRect place) {
        auto* g = new QGroupBox(title, area);
        g->setObjectName(QString::fromLatin1(name));
        g->setGeometry(place);
        g->setFont(arial_10());
        return g;
    };
    auto view = [area](const char* name, const platform::dataview::Definition& definition, QRect place) {
        auto* c = new Control(definition, area);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(place);
        return c;
    };
    auto button = [area](const char* name, const QString& text, QRect place) {
        auto* b = new QPushButton(text, area);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(place);
        b->setFont(arial_10());
        // Space or Enter presses the button with the focus.
        b->setAutoDefault(true);
        return b;
    };
    auto status = [area](const char* name, QRect place, bool grey) {
        auto* s = new QLabel(area);
        s->setObjectName(QString::fromLatin1(name));
        s->setGeometry(place);
        s->setFont(arial_10());
        s->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Disabled so that the user cannot act on them, yet the outcome of a read is there to
        // be read: the text keeps the window's text colour, not the faint one of disabled text.
        s->setEnabled(false);
        QPalette p = s->palette();
        p.setColor(QPalette::Disabled, QPalette::WindowText, p.color(QPalette::Active, QPalette::WindowText));
        if (grey) {
            s->setAutoFillBackground(true);
            p.setColor(QPalette::Window, platform::qcolor(platform::silver));
        }
        s->setPalette(p);
        return s;
    };

    // Made in this order, so the lists lie above their frames and the three short status fields
    // above the right part of st_path, where their texts stay readable.
    gb_3_ = group("gb_3", QStringLiteral("病人信息"), platform::unit_rect(14, 8, 2871, 336));
    gb_1_ = group("gb_1", QStringLiteral("病人列表"), platform::unit_rect(23, 348, 1513, 1152));
    gb_2_ = group("gb_2", QStringLiteral("病历列表"), platform::unit_rect(1586, 344, 1289, 1148));
    dw_patinfo_ = view("dw_patinfo", views::d_pat_info(), platform::unit_rect(59, 68, 2784, 248));
    dw_patinfo_->setscrollbars(false, false);
    dw_patinward_ = view("dw_patinward", views::d_pat_inward_all(), platform::unit_rect(69, 412, 1422, 1056));
    dw_patinward_->setscrollbars(true, true);
    dw_mr_list_ = view("dw_mr_list", views::d_browse_mr(), platform::unit_rect(1632, 416, 1211, 1052));
    dw_mr_list_->setscrollbars(true, true);
    cb_retrieve_ = button("cb_retrieve", QStringLiteral("病人列表"), platform::unit_rect(667, 1528, 357, 108));
    cb_read_ = button("cb_read", QStringLiteral("阅读病历"), platform::unit_rect(1221, 1524, 357, 108));
    cb_1_ = button("cb_1", QStringLiteral("关闭"), platform::unit_rect(1774, 1524, 357, 108));
    // Beside the buttons, away from "阅读病历": shown while a read runs.
    cb_cancel_ = button("cb_cancel", QStringLiteral("取消"), platform::unit_rect(2175, 1524, 357, 108));
    st_path_ = status("st_path", platform::unit_rect(0, 1660, 2770, 76), false);
    st_start_ = status("st_start", platform::unit_rect(1403, 1660, 526, 76), true);
    st_end_ = status("st_end", platform::unit_rect(1920, 1660, 585, 76), true);
    st_result_ = status("st_result", platform::unit_rect(2501, 1660, 279, 76), true);
    // A read's progress and its outcome in words, left of the buttons.
    st_read_ = new QLabel(area);
    st_read_->setObjectName(QStringLiteral("st_read"));
    st_read_->setGeometry(platform::unit_rect(23, 1524, 630, 108));
    st_read_->setFont(arial_10());

    // A screen reader names each view by the title of its frame, as the eye does.
    for (auto [framed, frame] : {std::pair{dw_patinfo_, gb_3_}, {dw_patinward_, gb_1_}, {dw_mr_list_, gb_2_}}) {
        framed->setAccessibleName(frame->title());
        framed->presenter().setAccessibleName(frame->title());
    }

    // Tab and Shift+Tab go round these in this order (a list's own widget takes the keys; the
    // details take the focus only while their bed number can be edited, "取消" while it shows).
    QWidget* const order[] = {cb_retrieve_,
                              cb_1_,
                              cb_read_,
                              cb_cancel_,
                              dw_patinward_->focus_widget(),
                              dw_patinfo_->focus_widget(),
                              dw_mr_list_->focus_widget()};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(cb_retrieve_, &QPushButton::clicked, this, &w_quorlin::cb_retrieve_clicked);
    connect(cb_read_, &QPushButton::clicked, this, &w_quorlin::cb_read_clicked);
    connect(cb_1_, &QPushButton::clicked, this, &w_quorlin::cb_1_clicked);
    connect(dw_patinward_, &Control::rowfocuschanged, this, &w_quorlin::dw_patinward_rowfocuschanged);
    connect(dw_mr_list_, &Control::retrieveend, this, &w_quorlin::dw_mr_list_retrieveend);
    connect(dw_mr_list_, &Control::rowfocuschanged, this, &w_quorlin::dw_mr_list_rowfocuschanged);
    // Wherever it falls (a row, a heading, the empty part): the current document is read.
    connect(dw_mr_list_, &Control::doubleclicked, this, [this] { cb_read_clicked(); });
    make_read_controls();
    make_pane();
    make_growth();
}

void w_quorlin::open_event()
{
    // Centred as it opens: with the reading pane beside the lists, the pane's width counts too.
    const auto place = platform::centred_units(QSize(width_units + (pane_ ? pane_units : 0), height_units));
    if (!place)
        return;
    // Where the user left it, on a screen that is still there; otherwise centred at its
    // design size.
    if (const auto remembered = platform::remembered_place(QString::fromLatin1(settings_key)))
        platform::restore_place(*this, *remembered);
    else
        platform::move_to_units(*this, *place);
    placed_by_opening_ = true;
    // The fill of "病人列表"; with two rows or more the patient it would show is replaced at once
    // by the last row's and row 1's below, so it is not fetched first.
    fill_patient_list();
    const long last = dw_patinward_->rowcount();
    if (last < 2)
        show_current_patient();
    dw_patinward_->setrow(last);
    dw_patinward_->scrolltorow(last);
    dw_patinward_->setrow(1);
    dw_patinward_->scrolltorow(1);
}

void w_quorlin::cb_1_clicked()
{
    close();
}

void w_quorlin::closeEvent(QCloseEvent* event)
{
    if (placed_by_opening_)
        platform::remember_place(QString::fromLatin1(settings_key), platform::place_of(*this));
    QMainWindow::closeEvent(event);
}
