#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "testing/test_pc.h"

namespace {

struct InputTest : ::testing::Test {
    std::unique_ptr<qt_test::TestPc> pc = std::make_unique<qt_test::TestPc>();
    platform::ManualRuntime& rt = pc->clock;
    keyboard::Buffer& kb = pc->keys();
    mouse::Driver& drv = pc->mouse();
};

TEST_F(InputTest, ExtendedKeyReadsAsZeroThenScanCodeAndStaysPendingForKeyPressed) {
    kb.push({0, keyboard::kDown});
    kb.push(keyboard::forChar('a'));
    EXPECT_TRUE(keyboard::keyPressed());
    EXPECT_EQ(keyboard::readKey(), 0);
    EXPECT_TRUE(keyboard::keyPressed());  // the scan code is still to come
    EXPECT_EQ(keyboard::readKey(), keyboard::kDown);
    EXPECT_EQ(keyboard::readKey(), 'a');
    EXPECT_FALSE(keyboard::keyPressed());
}

TEST_F(InputTest, BufferHoldsFifteenKeystrokes) {
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(kb.push(keyboard::forChar('x')));
    EXPECT_FALSE(kb.push(keyboard::forChar('y')));
    EXPECT_EQ(kb.size(), 15);
}

TEST_F(InputTest, BlockingReadOnEmptyBufferAsksTheRuntimeToWait) {
    // The test runtime ends the program instead of waiting for ever.
    EXPECT_THROW(keyboard::readKey(), platform::RunError);
}

TEST_F(InputTest, RangeClampsPositionAndSetPosition) {
    EXPECT_EQ(mouse::reset(), 0xFFFF);
    mouse::setRange(24, 205, 124, 412);
    uint16_t x, y;
    mouse::position(x, y);
    EXPECT_EQ(x, 205);  // 320 clamped
    EXPECT_EQ(y, 240);
    mouse::setPosition(0, 1000);
    mouse::position(x, y);
    EXPECT_EQ(x, 24);
    EXPECT_EQ(y, 412);
    drv.moveTo(-5, 600);
    EXPECT_EQ(drv.x(), 24);
    EXPECT_EQ(drv.y(), 412);
}

std::vector<std::pair<int, int>> g_calls;
int g_depth = 0, g_maxDepth = 0;
void recordingHandler(uint16_t mask, uint16_t, uint16_t x, uint16_t y) {
    EXPECT_EQ(mask, 1);
    g_maxDepth = std::max(g_maxDepth, ++g_depth);
    g_calls.emplace_back(x, y);
    mouse::driver().deliver();  // a poll point inside the callback must not re-enter it
    --g_depth;
}

TEST_F(InputTest, CallbackOncePerMovementOutsideTheInterruptBracketNeverReentered) {
    g_calls.clear();
    g_maxDepth = 0;
    mouse::reset();
    mouse::setHandler(1, recordingHandler);
    drv.moveTo(10, 20);
    drv.moveTo(10, 20);  // no movement
    drv.moveTo(11, 20);
    {
        platform::InterruptsOff cli;
        drv.deliver();
        EXPECT_TRUE(g_calls.empty());
    }
    drv.deliver();
    EXPECT_EQ(g_calls, (std::vector<std::pair<int, int>>{{10, 20}, {11, 20}}));
    EXPECT_EQ(g_maxDepth, 1);
}

TEST_F(InputTest, WithoutDriverResetAnswersAbsentAndButtonsReadReleased) {
    drv.installed = false;
    drv.setButton(0, true);
    EXPECT_EQ(mouse::reset(), 0);
    EXPECT_EQ(mouse::buttonState(), 0);
}

}  // namespace
