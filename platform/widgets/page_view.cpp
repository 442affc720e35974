/*
 * Shows a document as a column of page labels in a scroll area and gets their images on demand.
 * begin makes the slots and asks for the first page; its image, handed to set_page, fixes
 * page_size_, which sizes the slots still waiting and lets ask_for_visible request the others in
 * view. Scrolling, a zoom change and an accepted image all lead back to ask_for_visible, and a
 * slot's asked flag stops repeat requests until set_zoom clears it.
 */
#include "platform/widgets/page_view.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace platform {

namespace {

// Also the gap between pages. width_px takes it off both sides, so a fitted page with its margins
// fills the viewport exactly: 584 + 2 * 8 = 600.
constexpr int margin = 8;

}  // namespace

PageView::PageView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    bar_ = new QHBoxLayout;
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("page_count"));
    zoom_box_ = new QComboBox(this);
    zoom_box_->setObjectName(QStringLiteral("page_zoom"));
    // In the order of Zoom's values, since the index is cast to Zoom and back.
    zoom_box_->addItems({QStringLiteral("适合宽度"), QStringLiteral("100%"), QStringLiteral("150%")});
    bar_->addWidget(count_);
    bar_->addWidget(zoom_box_);
    bar_->addStretch();
    layout->addLayout(bar_);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("pages"));
    scroll_->setFocusPolicy(Qt::StrongFocus);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    // Always there, so that a page fitted to the width keeps it when the pages grow longer.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column_ = new QWidget;
    auto* pages = new QVBoxLayout(column_);
    pages->setContentsMargins(margin, margin, margin, margin);
    pages->setSpacing(margin);
    // Makes column_ follow its layout as slots are added or resized; the scroll area leaves its
    // widget's size alone.
    pages->setSizeConstraint(QLayout::SetFixedSize);
    scroll_->setWidget(column_);
    layout->addWidget(scroll_);
    // Keys go to the scroll area, which holds the focus, but wheel and resize events to its
    // viewport, so eventFilter watches both.
    scroll_->installEventFilter(this);
    scroll_->viewport()->installEventFilter(this);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ask_for_visible(); });
    // Connected after the box is filled: the first item moves the index from -1 to 0, and set_zoom
    // needs scroll_.
    connect(zoom_box_, &QComboBox::currentIndexChanged, this, [this](int index) { set_zoom(Zoom(index)); });
    show_count();
}

QWidget* PageView::focus_widget() const
{
    return scroll_;
}

int PageView::width_px() const
{
    // A result of 0 means that zoom_permille decides the size. A viewport 70 wide gives the floor
    // of 64, not 54.
    return zoom_ == Zoom::fit_width ? std::max(64, scroll_->viewport()->width() - 2 * margin) : 0;
}

int PageView::zoom_permille() const
{
    return zoom_ == Zoom::large ? 1500 : 1000;
}

void PageView::show_count()
{
    count_->setText(pages_.empty() ? QString() : QStringLiteral("共 %1 页").arg(pages_.size()));
}

void PageView::clear()
{
    for (PageSlot& slot : pages_)
        delete slot.label;
    pages_.clear();
    page_size_ = QSize();
    // Lets the next document emit first_page_painted again; a zoom change does not.
    painted_ = false;
    show_count();
}

void PageView::begin(int pages)
{
    clear();
    fitted_width_ = width_px();
    set_count(pages);
    ask_for_visible();
}

// As many page slots as the document has pages; those already there keep what they show.
void PageView::set_count(int pages)
{
    // One slot always stays, so begin(0) still asks for page 0 and set_page can bring the real
    // count. Slots go from the back, which keeps the first label and its event filter.
    while (int(pages_.size()) > std::max(pages, 1)) {
        delete pages_.back().label;
        pages_.pop_back();
    }
    while (int(pages_.size()) < std::max(pages, 1)) {
        PageSlot slot;
        slot.label = new QLabel(column_);
        slot.label->setObjectName(QStringLiteral("page_%1").arg(pages_.size() + 1));
        slot.label->setAutoFillBackground(true);
        slot.label->setBackgroundRole(QPalette::Base);
        column_->layout()->addWidget(slot.label);
        if (pages_.empty())
            slot.label->installEventFilter(this);
        pages_.push_back(slot);
    }
    lay_out_pages();
    show_count();
}

bool PageView::drawn(int page) const
{
    return page >= 0 && page < pages() && pages_[std::size_t(page)].drawn;
}

void PageView::set_page(int page, int pages, const QImage& image, int width_px, int zoom_permille)
{
    // At fit width the width alone must match; at the fixed zooms both widths are 0 and the
    // permille tells 1000 from 1500.
    if (width_px != this->width_px() || (width_px == 0 && zoom_permille != this->zoom_permille()))
        return;
    if (pages_.empty() || page < 0)
        return;
    // Comes before the range check: with one slot, page 4 of 5 first grows the column to five and
    // then has its place.
    if (pages != this->pages())
        set_count(pages);
    if (page >= this->pages())
        return;
    PageSlot& slot = pages_[std::size_t(page)];
    slot.label->setPixmap(QPixmap::fromImage(image));
    slot.label->setFixedSize(image.size());
    slot.drawn = true;
    slot.asked = true;
    if (page == 0) {
        page_size_ = image.size();
        lay_out_pages();
    }
    ask_for_visible();
}

// The pages not drawn yet take the first page's size, so the scroll bar is right from the start.
void PageView::lay_out_pages()
{
    // Before the first page has come, a fitted width of 584 gives 584 * 297 / 210 = 825 for the
    // height, cut to a whole number.
    const QSize size = page_size_.isValid()
                           ? page_size_
                           : QSize(width_px() ? width_px() : 794, width_px() ? width_px() * 297 / 210 : 1123);
    for (PageSlot& slot : pages_)
        if (!slot.drawn)
            slot.label->setFixedSize(size);
}

void PageView::set_zoom(Zoom z)
{
    zoom_ = z;
    fitted_width_ = width_px();
    // setCurrentIndex comes back here through currentIndexChanged; the index then equals z, which
    // ends the recursion.
    if (zoom_box_->currentIndex() != int(z))
        zoom_box_->setCurrentIndex(int(z));
    for (PageSlot& slot : pages_) {
        slot.drawn = false;
        slot.asked = false;
    }
    // Holds back all pages but the first until that one has arrived at the new zoom.
    page_size_ = QSize();
    lay_out_pages();
    ask_for_visible();
}

void PageView::ask_for_visible()
{
    if (pages_.empty())
        return;
    // In column_'s coordinates, like the labels' geometry: scrolled to 1000 with a viewport 600
    // high, it covers 1000 to 1599.
    const QRect seen(QPoint(0, scroll_->verticalScrollBar()->value()), scroll_->viewport()->size());
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        PageSlot& slot = pages_[i];
        // The first page always: the others take its size once it has come.
        const bool wanted = i == 0 || (page_size_.isValid() && slot.label->geometry().intersects(seen));
        if (wanted && !slot.asked) {
            // Set before the signal, because a receiver may answer at once through set_page, which
            // calls this method again and may reallocate pages_; slot is not used after the emit.
            slot.asked = true;
            emit page_wanted(int(i), width_px(), zoom_permille());
        }
    }
}

bool PageView::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the event before the label paints, so the signal is queued to go out
    // afterwards.
    if (!pages_.empty() && watched == pages_.front().label && event->type() == QEvent::Paint && pages_.front().drawn &&
        !painted_) {
        painted_ = true;
        QMetaObject::invokeMethod(this, &PageView::first_page_painted, Qt::QueuedConnection);
    }
    // A change of height alone keeps the width and so the images.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && zoom_ == Zoom::fit_width &&
        !pages_.empty() && width_px() != fitted_width_)
        set_zoom(Zoom::fit_width);
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int step = wheel->angleDelta().y() > 0 ? 1 : -1;
            set_zoom(Zoom(std::clamp(int(zoom_) + step, 0, 2)));
            // Keeps the scroll area from scrolling on the same wheel turn.
            return true;
        }
    }
    if (watched == scroll_ && event->type() == QEvent::KeyPress) {
        auto* bar = scroll_->verticalScrollBar();
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Home:
            bar->setValue(bar->minimum());
            return true;
        case Qt::Key_End:
            bar->setValue(bar->maximum());
            return true;
        case Qt::Key_PageUp:
            bar->setValue(bar->value() - bar->pageStep());
            return true;
        case Qt::Key_PageDown:
            bar->setValue(bar->value() + bar->pageStep());
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace platform
