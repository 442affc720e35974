// Type-to-find keys on a real list widget, with a search that moves the focus away as the
// browser's patient row change does.
#include "platform/widgets/type_ahead.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A list that starts searches and a line edit that can take the focus from it. Each callback is
// recorded in searches as the typed text and whether it was the first key.
struct Window {
    QWidget window;
    QListWidget* list = new QListWidget(&window);
    QLineEdit* other = new QLineEdit(&window);
    std::vector<std::pair<QString, bool>> searches;
    bool move_focus = true;
    // Declared last and so destroyed first, while the list it refers to still exists.
    std::unique_ptr<platform::TypeAhead> type_ahead;

    // The long default pause keeps a slow run from ending a search by itself; a test of the pause
    // passes a short one.
    explicit Window(std::chrono::milliseconds pause = 60s)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        layout->addWidget(other);
        type_ahead = std::make_unique<platform::TypeAhead>(
            *list,
            [this](const QString& typed, bool first) {
                searches.emplace_back(typed, first);
                if (move_focus)
                    other->setFocus();
                // Any text with an x counts as not found, which lets a test choose the outcome by
                // what it types.
                return !typed.contains(QLatin1Char('x'));
            },
            pause);
        window.show();
        window.activateWindow();
        // Without an active window there is no focus widget, and the key helpers would have
        // nowhere to send keys.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
        list->setFocus();
    }

    // Keys go where the focus is, as a user's do.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    }
    void type(const char* letters)
    {
        // The focus is looked up again for each letter, because the search started by the first
        // one may have moved it.
        for (const char* c = letters; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
    }
};

using Searches = std::vector<std::pair<QString, bool>>;

TEST(TypeAhead, KeysStayWithTheSearchAfterTheFocusMoves)
{
    Window w;
    w.type("wj");
    EXPECT_EQ(w.searches, (Searches{{"w", true}, {"wj", false}}));
    EXPECT_EQ(QApplication::focusWidget(), w.other);
    // The line edit has the focus but stays empty: the running search took the "j" before it got
    // there.
    EXPECT_EQ(w.other->text(), QString());
    EXPECT_TRUE(w.type_ahead->label().isVisible());
    EXPECT_EQ(w.type_ahead->label().text(), QStringLiteral("wj"));

    w.type(Qt::Key_Backspace);
    // Backspace shortens the text and searches again as a continuation, so the flag stays false.
    EXPECT_EQ(w.searches.back(), (std::pair<QString, bool>{"w", false}));
    w.type("x");
    EXPECT_EQ(w.type_ahead->label().text(), QStringLiteral("wx  未找到"));

    w.type(Qt::Key_Escape);
    EXPECT_FALSE(w.type_ahead->active());
    EXPECT_FALSE(w.type_ahead->label().isVisible());
    EXPECT_EQ(w.other->text(), QString());
    // The search is over: the keys now belong to the widget that has the focus.
    w.type("a");
    EXPECT_EQ(w.other->text(), QStringLiteral("a"));
    // The four are w, wj, w and wx; neither Escape nor the final "a" added one.
    EXPECT_EQ(w.searches.size(), 4u);
}

TEST(TypeAhead, AnotherKeyEndsTheSearchAndDoesItsWork)
{
    Window w;
    QSignalSpy entered(w.other, &QLineEdit::returnPressed);
    QSignalSpy finished(w.type_ahead.get(), &platform::TypeAhead::finished);
    w.type("12");
    w.type(Qt::Key_Return);
    // Return both ends the search and reaches the line edit, which has had the focus since the
    // "1".
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(w.type_ahead->active());
    EXPECT_EQ(w.searches, (Searches{{"1", true}, {"12", false}}));
}

TEST(TypeAhead, OnlyTheListStartsASearch)
{
    Window w;
    // A letter with Ctrl is a shortcut, not typed text, so it starts nothing even on the list.
    w.type(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(w.searches.empty());
    w.other->setFocus();
    w.type("ab");
    EXPECT_TRUE(w.searches.empty());
    EXPECT_EQ(w.other->text(), QStringLiteral("ab"));
    EXPECT_FALSE(w.type_ahead->label().isVisible());
}

TEST(TypeAhead, APauseOrAClickStartsANewSearch)
{
    Window w(50ms);
    // The focus has to stay on the list, as only there can the second "w" start a search.
    w.move_focus = false;
    w.type("w");
    // The macro runs the event loop while it waits, which lets the pause run out.
    QTRY_VERIFY_WITH_TIMEOUT(!w.type_ahead->active(), 5000);
    EXPECT_FALSE(w.type_ahead->label().isVisible());
    w.type("w");
    // Two first searches for "w"; had the pause not ended the first one, the second entry would be
    // "wj"-like, that is "ww" with false.
    EXPECT_EQ(w.searches, (Searches{{"w", true}, {"w", true}}));

    // This window has the sixty-second pause, so only the click can have ended its search.
    Window clicked;
    clicked.move_focus = false;
    clicked.type("z");
    // An item view receives its mouse events on the viewport, not on the list widget itself.
    QTest::mouseClick(clicked.list->viewport(), Qt::LeftButton);
    EXPECT_FALSE(clicked.type_ahead->active());
    clicked.list->setFocus();
    clicked.type("h");
    EXPECT_EQ(clicked.searches, (Searches{{"z", true}, {"h", true}}));
}

}  // namespace
