#include "platform/widgets/dataview/fit.h"

#include "platform/core/dataview/display_format.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

namespace platform::dataview {

namespace {

// Text is laid out in fractions of a pixel; it fits in the whole pixels above.
int whole_pixels(qreal width)
{
    return static_cast<int>(std::ceil(width - 1e-6));
}

// Every digit of `text` as the font's widest digit, so that no value of the pattern is wider.
int width_of_widest_digits(const QString& text, const QFontMetricsF& metrics)
{
    QChar widest = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d)
        if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widest))
            widest = QChar(d);
    QString sample = text;
    for (QChar& c : sample)
        if (c.isDigit())
            c = widest;
    return whole_pixels(metrics.horizontalAdvance(sample));
}

bool shows_date_time(const Definition& definition, const Item& item)
{
    if (item.kind != ItemKind::column)
        return false;
    const int index = definition.column_index(item.column);
    return index >= 0 && definition.columns[static_cast<std::size_t>(index)].type == ColumnType::datetime;
}

}  // namespace

QFont qt_font(const Font& font)
{
    QFont qt(font.family);
    qt.setPointSize(font.points);
    return qt;
}

Qt::Alignment qt_alignment(Align align)
{
    switch (align) {
    case Align::right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case Align::center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

int designed_text_width(const Definition& definition, const Item& item)
{
    const QFontMetricsF metrics(qt_font(item.font));
    if (item.kind == ItemKind::text)
        return whole_pixels(metrics.horizontalAdvance(item.text));
    int width = 0;
    if (!item.widest.isEmpty())
        width = width_of_widest_digits(item.widest, metrics);
    for (const CodeEntry& entry : item.code_table)
        width = std::max(width, whole_pixels(metrics.horizontalAdvance(entry.display)));
    if (shows_date_time(definition, item)) {
        // The longest month and day at an hour of two digits, before and after noon.
        const QDate date(2088, 12, 28);
        for (const QTime time : {QTime(11, 58, 58), QTime(23, 58, 58)})
            width = std::max(width,
                             width_of_widest_digits(format_cell(Cell{wall_clock(date, time)}, item.format), metrics));
    }
    return width;
}

int cell_text_margin(const QWidget* view)
{
    // As the style's item views draw a cell's text.
    return view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
}

bool fits(const QString& text, const QFont& font, int room)
{
    return whole_pixels(QFontMetricsF(font).horizontalAdvance(text)) <= room;
}

int text_room(const QLabel& label)
{
    int room = label.contentsRect().width() - 2 * label.margin();
    // A framed label without an indent of its own keeps half an "x" on its aligned side.
    int indent = label.indent();
    if (indent < 0 && label.frameWidth() > 0)
        indent = label.fontMetrics().horizontalAdvance(u'x') / 2 - label.margin();
    if (indent > 0 && (label.alignment() & (Qt::AlignLeft | Qt::AlignRight)))
        room -= indent;
    return room;
}

int text_room(const QLineEdit& edit)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.contentsRect();
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents =
        edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit).marginsRemoved(edit.textMargins());
    constexpr int edit_text_margin = 2;  // an edit box's text keeps 2 pixels on either side
    return contents.width() - 2 * edit_text_margin;
}

QString fitted_text(const QString& text, const QFont& font, int room)
{
    if (fits(text, font, room))
        return text;
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, room));
}

}  // namespace platform::dataview
