/*
 * Shows the splash window: a silver panel with an etched frame, a picture and six texts. The
 * constructor lays everything out once in layout units, which the platform functions turn into
 * pixels, and hands each text label to kept_paint_. paintEvent() adds the frame from a table of
 * lines. The destructor lets kept_paint_ store its pictures, so the window has to be destroyed,
 * not just hidden, for them to be kept.
 */
#include "app/w_cover.h"

#include "platform/core/gbk.h"
#include "platform/core/private_folder.h"
#include "platform/core/units.h"
#include "platform/widgets/colours.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/screen.h"

#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <array>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void register_app_resources()
{
    Q_INIT_RESOURCE(app);
}

namespace {

// The frame's table is laid out for this size, reaching 2222 across and 1268 down, so a change
// here needs new lines there.
constexpr int width_units = 2226;
constexpr int height_units = 1272;

const QColor silver = platform::qcolor(platform::silver);
const QColor navy = platform::qcolor(platform::navy);
const QColor green = platform::qcolor(platform::green);
const QColor purple = platform::qcolor(platform::purple);
const QColor button_face = platform::qcolor(platform::button_face);

struct frame_line {
    int x1, y1, x2, y2, thickness;
    bool white;
};

// The etched frame, in layout units.
constexpr std::array<frame_line, 17> frame = {{
    {9, 0, 2208, 0, 12, true},
    {2222, 1256, 2222, 4, 8, true},
    {0, 1268, 0, 16, 12, true},
    {0, 1264, 2222, 1264, 8, true},
    {2217, 0, 2217, 1260, 16, false},
    {27, 1260, 2208, 1260, 20, false},
    {9, 0, 9, 1248, 20, true},
    {18, 4, 2222, 4, 12, true},
    {0, 12, 2199, 12, 24, true},
    {55, 60, 2181, 60, 4, false},
    {2181, 60, 2181, 1220, 4, false},
    {59, 1216, 2185, 1216, 4, false},
    {55, 64, 55, 1216, 4, false},
    {64, 64, 2181, 64, 4, true},
    {55, 1220, 2185, 1220, 4, true},
    {2185, 64, 2185, 1224, 4, true},
    {59, 68, 59, 1220, 4, true},
}};

QFont arial(int points)
{
    QFont f(QStringLiteral("Arial"), points);
    f.setWeight(QFont::Normal);
    return f;
}

// The four texts of the window's own alignment share one setting; "版 本" and the date keep
// the default.
constexpr Qt::Alignment own_alignment = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment default_alignment = Qt::AlignLeft | Qt::AlignVCenter;

// The picture is a BMP, which Qt reads itself. Read without naming the format, Qt first offers
// the file to every image-format plugin, loading each (and libjpeg) during start-up.
QPixmap app_symbol()
{
    QImageReader reader(QStringLiteral(":/app/appsymb.bmp"), "bmp");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

}  // namespace

w_cover::w_cover(const appinfo_struct& appinfo)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      kept_paint_(platform::program_cache_folder(), QStringLiteral("w_cover.pictures"),
                  QStringLiteral("quorlin " QUORLIN_VERSION))
{
    // Must come before app_symbol(), which reads the picture from these resources.
    register_app_resources();
    setObjectName(QStringLiteral("w_cover"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The silver comes from this fill; paintEvent() draws only the lines.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, silver);
    setPalette(background);
    setCursor(Qt::WaitCursor);
    setGeometry(platform::unit_rect(343, 328, width_units, height_units));

    // Makes one text label, owned by the window as its parent and set up to take neither focus nor
    // text selection. It is returned for changes that a single label needs, such as st_prog's
    // raised panel.
    auto text = [this](const char* name, const QString& content, QRect place, const QFont& f, const QColor& colour,
                       const QColor& back, Qt::Alignment alignment) {
        auto* label = new QLabel(content, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(place);
        label->setFont(f);
        label->setAlignment(alignment);
        // Without the fill a label would not paint its own background colour, which for st_2 and
        // st_3 is button_face, not silver.
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        p.setColor(QPalette::Window, back);
        label->setPalette(p);
        label->setFocusPolicy(Qt::NoFocus);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        kept_paint_.watch(label);
        return label;
    };

    text("st_1", QStringLiteral("医院信息系统"), platform::unit_rect(667, 164, 923, 140),
         platform::song_ti(20, false, true), purple, silver, own_alignment);

    auto* p_1 = new QLabel(this);
    p_1->setObjectName(QStringLiteral("p_1"));
    p_1->setGeometry(platform::unit_rect(187, 280, 384, 340));
    p_1->setPixmap(app_symbol());
    p_1->setScaledContents(true);
    p_1->setCursor(Qt::WaitCursor);

    // mr_open() made the title as GBK text, so its bytes are decoded to a QString here.
    QLabel* st_prog =
        text("st_prog", platform::from_gbk(appinfo.apptitle.bytes()), platform::unit_rect(658, 356, 1399, 156),
             platform::song_ti(24, true), navy, silver, own_alignment);
    st_prog->setFrameStyle(QFrame::Panel | QFrame::Raised);
    st_prog->setLineWidth(2);

    text("st_2", QStringLiteral("版 本"), platform::unit_rect(933, 588, 210, 64), arial(12), navy, button_face,
         default_alignment);
    text("st_version", platform::from_gbk(appinfo.version.bytes()), platform::unit_rect(1138, 584, 489, 80),
         platform::song_ti(12), navy, silver, own_alignment);
    text("st_4", QStringLiteral("Ostrelle"), platform::unit_rect(777, 976, 1042, 72), platform::song_ti(12), green,
         silver, own_alignment);
    text("st_3", QStringLiteral("2001年5月9日"), platform::unit_rect(1065, 1080, 480, 76), arial(12), green,
         button_face, default_alignment);

    // The size goes in as layout units, not pixels; with no answer, the geometry set above stays.
    if (const auto place = platform::centred_units(QSize(width_units, height_units)))
        platform::move_to_units(*this, *place);
}

w_cover::~w_cover()
{
    // The labels still exist here: as child widgets they are deleted by QWidget's destructor,
    // after this body and after kept_paint_ itself.
    kept_paint_.keep();
}

void w_cover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Table order is painting order. The grey line at x 2217, 16 thick, spans 2209 to 2225 and so
    // covers most of the white one at 2222, 8 thick, which spans 2218 to 2226 and was drawn
    // earlier.
    for (const frame_line& line : frame) {
        // The thickness counts across the line: vertical units for a horizontal line.
        const bool horizontal = line.y1 == line.y2;
        const int thickness =
            std::max(1, horizontal ? platform::y_pixels(line.thickness) : platform::x_pixels(line.thickness));
        QPen pen(line.white ? platform::qcolor(platform::white) : platform::qcolor(platform::grey), thickness);
        // The default square cap would lengthen each line by half its thickness at both ends, past
        // the end points given in the table.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(platform::x_pixels(line.x1), platform::y_pixels(line.y1), platform::x_pixels(line.x2),
                         platform::y_pixels(line.y2));
    }
}
