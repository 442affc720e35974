// The idle watch on the real event loop, with a short interval.
#include "platform/core/idle_watch.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(IdleWatch, RunsOutWithoutInputAndNotWhileHeld)
{
    platform::IdleWatch watch(100ms);
    ASSERT_TRUE(watch.enabled());
    QSignalSpy idle(&watch, &platform::IdleWatch::idle);
    ASSERT_TRUE(idle.wait(5000));

    {
        platform::IdleWatch::Hold reading(watch);
        watch.restart();
        // Longer than the interval: the time runs out during the hold, and nothing is said.
        QTest::qWait(400);
        EXPECT_EQ(idle.count(), 1);
    }
    // The time starts anew when the hold ends.
    ASSERT_TRUE(idle.wait(5000));
    EXPECT_EQ(idle.count(), 2);
}

TEST(IdleWatch, InputStartsTheTimeAnew)
{
    QWidget widget;
    widget.show();
    platform::IdleWatch watch(1500ms);
    QSignalSpy idle(&watch, &platform::IdleWatch::idle);
    // Keys, with the time between them spent in the event loop, keep the watch from running out.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(&widget, Qt::Key_A);
        QTest::qWait(20);
    }
    EXPECT_EQ(idle.count(), 0);
    ASSERT_TRUE(idle.wait(5000));
}

TEST(IdleWatch, ZeroOrLessIsOff)
{
    for (auto after : {0ms, -5ms}) {
        platform::IdleWatch watch(after);
        EXPECT_FALSE(watch.enabled());
        EXPECT_EQ(watch.after(), 0ms);
    }
}

}  // namespace
