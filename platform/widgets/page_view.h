#pragma once
// A document's pages, one below the other, for reading inside a window: a bar with the page count
// and the zoom (fit width, 100 %, 150 %; Ctrl+wheel steps between them), the pages below, drawn as
// they come into view. PgUp/PgDn/Home/End scroll once the view has the focus. The view draws
// nothing itself: it asks for each page it needs (page_wanted) and is handed its image.

#include <QImage>
#include <QWidget>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QScrollArea;

namespace platform {

class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    // Widgets of the caller's own join the bar, right of the zoom.
    QHBoxLayout& bar() { return *bar_; }
    // The pages' area, for the Tab order.
    QWidget* focus_widget() const;

    // A new document of `pages` pages; nothing is on screen until its pages arrive.
    void begin(int pages);
    // A page's image at the zoom it was asked for; dropped when the zoom has changed since.
    void set_page(int page, int pages, const QImage& image, int width_px, int zoom_permille);
    // Nothing of any document on screen any more.
    void clear();
    bool empty() const { return pages_.empty(); }
    int pages() const { return int(pages_.size()); }
    bool drawn(int page) const;

    enum class Zoom { fit_width, actual, large };
    void set_zoom(Zoom z);
    Zoom current_zoom() const { return zoom_; }

signals:
    // `width_px` 0: at `zoom_permille` of its size.
    void page_wanted(int page, int width_px, int zoom_permille);
    // The first page has been painted on the screen.
    void first_page_painted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PageSlot {
        QLabel* label = nullptr;
        bool drawn = false;
        bool asked = false;
    };
    int width_px() const;
    int zoom_permille() const;
    void ask_for_visible();
    void set_count(int pages);
    void lay_out_pages();
    void show_count();

    QHBoxLayout* bar_;
    QLabel* count_;
    QComboBox* zoom_box_;
    QScrollArea* scroll_;
    QWidget* column_;
    std::vector<PageSlot> pages_;
    Zoom zoom_ = Zoom::fit_width;
    QSize page_size_;  // of the first page at the current zoom, for the pages not drawn yet
    bool painted_ = false;
    int fitted_width_ = 0;  // the width the pages were asked for
};

}  // namespace platform
