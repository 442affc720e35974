// What a patient change redraws, counted through the real widgets: every paint event of the
// window's widgets is recorded (its region in window coordinates) while the user clicks
// another patient, and each must fall where something visibly changed.
#include "browser/w_quorlin.h"
#include "tests/support/ward_window.h"
#include "tests/support/workstation.h"
#include "globals/mr.h"
#include "tests/support/test_database.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using browser_test::control;

namespace {

// Records the painted region of every widget of a window, in the window's coordinates.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget& window) : window_(window)
    {
        window.installEventFilter(this);
        for (QWidget* w : window.findChildren<QWidget*>())
            w->installEventFilter(this);
    }

    std::map<QWidget*, QRegion> painted;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const QRegion region = static_cast<QPaintEvent*>(event)->region();
            painted[widget] += region.translated(widget->mapTo(&window_, QPoint(0, 0)));
        }
        return false;
    }

private:
    QWidget& window_;
};

QRect in_window(const QWidget& widget, const QRect& rect, const QWidget& window)
{
    return rect.translated(widget.mapTo(&window, QPoint(0, 0)));
}

// The row of a grid as its viewport shows it, in the window's coordinates.
QRect row_rect(platform::dataview::Control& list, int row, const QWidget& window)
{
    auto& grid = static_cast<QTableView&>(list.presenter());
    const QRect r(0, grid.rowViewportPosition(row - 1), grid.viewport()->width(), grid.rowHeight(row - 1));
    return in_window(*grid.viewport(), r, window);
}

// What each label and edit box of the window shows.
std::map<QWidget*, QString> shown_texts(QWidget& window)
{
    std::map<QWidget*, QString> texts;
    for (QLabel* label : window.findChildren<QLabel*>())
        texts[label] = label->isVisible() ? label->text() : QString();
    for (QLineEdit* edit : window.findChildren<QLineEdit*>())
        texts[edit] = edit->isVisible() ? edit->text() : QString();
    return texts;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QTest::qWait(20);
}

}  // namespace

// Ward 2301: row 1 孙强, row 3 周杰. A click on 周杰 redraws the two rows whose highlight moved,
// the record list (other documents) and the labels whose text changed; nothing else: not the
// rest of the patient list, not its scroll bars or frame, not the details' static headings.
TEST(browser_repaint, a_patient_change_redraws_what_changed)
{
    browser_test::WardWindow ward({.word_processor = false, .server = "127.61.33.21"});
    ASSERT_TRUE(ward.opened());
    w_quorlin* const window = &ward.window();
    auto& patients = control(*window, "dw_patinward");
    auto& records = control(*window, "dw_mr_list");
    ASSERT_EQ(patients.rowcount(), 4);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();

    const auto before = shown_texts(*window);
    std::map<const QGroupBox*, QString> titles_before;
    for (const QGroupBox* frame : window->findChildren<QGroupBox*>())
        titles_before[frame] = frame->title();
    PaintRecorder recorder(*window);
    browser_test::click_row(patients, 3);
    settle();
    ASSERT_EQ(patients.getrow(), 3);
    ASSERT_EQ(browser_test::cell(patients, 3, "cname"), "周杰");
    const auto after = shown_texts(*window);

    QRegion allowed;
    allowed += row_rect(patients, 1, *window);
    allowed += row_rect(patients, 3, *window);
    allowed += in_window(records, records.rect(), *window);
    int changed = 0;
    for (const auto& [widget, text] : after)
        if (before.at(widget) != text) {
            allowed += in_window(*widget, widget->rect(), *window);
            ++changed;
        }
    EXPECT_GT(changed, 0) << "the details show another patient";

    // Nothing is redrawn beneath or beside what changed: not the frames whose title stayed (the
    // details' frame lies beneath its changed labels), not the record list's heading above its
    // refilled rows.
    const auto& record_grid = static_cast<QTableView&>(records.presenter());
    const std::vector<std::pair<const char*, QWidget*>> kept = {
        {"gb_1", window->findChild<QGroupBox*>(QStringLiteral("gb_1"))},
        {"gb_2", window->findChild<QGroupBox*>(QStringLiteral("gb_2"))},
        {"gb_3", window->findChild<QGroupBox*>(QStringLiteral("gb_3"))},
        {"the record list's heading", record_grid.horizontalHeader()->viewport()},
        {"the patient list's heading", static_cast<QTableView&>(patients.presenter()).horizontalHeader()->viewport()},
    };
    for (const auto& [name, widget] : kept) {
        ASSERT_NE(widget, nullptr) << name;
        const auto* frame = qobject_cast<QGroupBox*>(widget);
        if (frame && titles_before.at(frame) != frame->title())
            continue;
        const auto painted = recorder.painted.find(widget);
        EXPECT_TRUE(painted == recorder.painted.end() || painted->second.isEmpty())
            << name << " redrawn though it did not change: " << painted->second.boundingRect().width() << "x"
            << painted->second.boundingRect().height();
    }

    EXPECT_FALSE(recorder.painted.empty()) << "the change was painted";
    for (const auto& [widget, region] : recorder.painted) {
        const QRegion beyond = region - allowed;
        EXPECT_TRUE(beyond.isEmpty()) << widget->metaObject()->className() << " '" << widget->objectName().toStdString()
                                      << "' redrawn beyond what changed: " << beyond.boundingRect().x() << ","
                                      << beyond.boundingRect().y() << " " << beyond.boundingRect().width() << "x"
                                      << beyond.boundingRect().height();
    }
}
