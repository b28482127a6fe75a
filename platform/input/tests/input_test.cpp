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
    drv.turnWheel(2);
    EXPECT_FALSE(mouse::enableWheel());
    uint16_t buttons = 7;
    EXPECT_EQ(mouse::wheelState(buttons), 0);
    EXPECT_EQ(buttons, 0);
}

// Until the program asks for the wheel, function 3 reads as without one; then BH counts the
// notches since the last call, within a signed byte, and a reset switches it off again.
TEST_F(InputTest, WheelCountsInBhOnceSwitchedOnAndReadingClearsIt) {
    mouse::reset();
    drv.setButton(1, true);
    drv.turnWheel(3);
    mouse::Registers r{0x0003};
    mouse::int33(r);
    EXPECT_EQ(r.bx, 2) << "no wheel asked for: BH stays 0";
    EXPECT_TRUE(mouse::enableWheel());
    uint16_t buttons = 0;
    EXPECT_EQ(mouse::wheelState(buttons), 0) << "turned before it was switched on";
    drv.turnWheel(3);
    drv.turnWheel(-1);
    EXPECT_EQ(mouse::wheelState(buttons), 2);
    EXPECT_EQ(buttons, 2);
    EXPECT_EQ(mouse::wheelState(buttons), 0);
    drv.turnWheel(-3);
    EXPECT_EQ(mouse::buttonState(), 2) << "the buttons without BH";
    EXPECT_EQ(mouse::wheelState(buttons), 0) << "function 3 took the notches";
    for (int i = 0; i < 300; ++i) drv.turnWheel(1);
    EXPECT_EQ(mouse::wheelState(buttons), 127);
    for (int i = 0; i < 300; ++i) drv.turnWheel(-1);
    EXPECT_EQ(mouse::wheelState(buttons), -128);
    mouse::reset();
    drv.turnWheel(1);
    EXPECT_EQ(mouse::wheelState(buttons), 0);
}

// Programs and the host learn when the program moves or confines the mouse; reading it moves
// nothing.
TEST_F(InputTest, PositionAndRangeCallsMarkTheMouseMovedByTheProgram) {
    mouse::reset();
    drv.movedByProgram = false;
    uint16_t x, y;
    mouse::position(x, y);
    EXPECT_FALSE(drv.movedByProgram);
    mouse::setPosition(10, 10);
    EXPECT_TRUE(drv.movedByProgram);
    drv.movedByProgram = false;
    mouse::setRange(0, 100, 0, 100);
    EXPECT_TRUE(drv.movedByProgram);
}

// A key held down is reported after the typematic delay, until it is let go or another key
// is held; letting go of another key changes nothing.
TEST_F(InputTest, HeldKeyCountsAfterTheTypematicDelay) {
    keyboard::Keystroke k;
    EXPECT_FALSE(keyboard::keyHeld(k));
    kb.hold({0, keyboard::kDown}, rt.now());
    EXPECT_FALSE(keyboard::keyHeld(k));
    rt.advance(keyboard::kTypematicDelay);
    ASSERT_TRUE(keyboard::keyHeld(k));
    EXPECT_EQ(k.scan, keyboard::kDown);
    kb.release({0, keyboard::kUp});
    EXPECT_TRUE(keyboard::keyHeld(k));
    kb.hold({0, keyboard::kUp}, rt.now());
    EXPECT_FALSE(keyboard::keyHeld(k)) << "a new key starts its own delay";
    kb.release({0, keyboard::kUp});
    rt.advance(keyboard::kTypematicDelay);
    EXPECT_FALSE(keyboard::keyHeld(k));
}

}  // namespace
