#include "host/mouse_buttons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

// "L+" left down, "L-" left up, "R+"/"R-" right, "K" anything else.
std::string said(const std::vector<Event>& events) {
    std::string s;
    for (const Event& e : events) {
        if (!s.empty()) s += ' ';
        if (e.type != Event::Type::MouseButton)
            s += 'K';
        else
            s += std::string(e.button ? "R" : "L") + (e.down ? "+" : "-");
    }
    return s;
}

TEST(MouseButtons, AShortClickIsHeldDownAndWhatFollowsWaitsBehindIt) {
    MouseButtons b;
    std::vector<Event> out;
    Event key{Event::Type::Key};
    b.button(0, true, 1000, out);
    b.button(0, false, 2000, out);  // a tap: let go 1 ms after the press
    b.emit(key, out);
    b.button(0, true, 3000, out);   // a second click before the first one's release is due
    b.button(0, false, 4000, out);  // also short: held until 40 ms after its own press
    EXPECT_EQ(said(out), "L+");
    EXPECT_EQ(b.wait(3000, 1'000'000), 1000 + MouseButtons::kMinPress - 3000);
    b.due(1000 + MouseButtons::kMinPress - 1, out);
    EXPECT_EQ(said(out), "L+");
    b.due(1000 + MouseButtons::kMinPress, out);
    // The second press comes after the first release, never before it: two clicks, in order.
    EXPECT_EQ(said(out), "L+ L- K L+");
    b.due(3000 + MouseButtons::kMinPress, out);
    EXPECT_EQ(said(out), "L+ L- K L+ L-");
    EXPECT_EQ(b.wait(200'000, 5000), 5000);
}

TEST(MouseButtons, ALongPressGoesAtOnceAndRepeatsOfAStateAreNoChange) {
    MouseButtons b;
    std::vector<Event> out;
    b.button(1, true, 0, out);
    b.button(1, true, 10, out);
    b.button(1, false, MouseButtons::kMinPress, out);
    b.button(1, false, MouseButtons::kMinPress + 10, out);
    EXPECT_EQ(said(out), "R+ R-");
}

TEST(MouseButtons, LosingTheFocusLetsGoOfTheButtonsDown) {
    MouseButtons b;
    std::vector<Event> out;
    b.button(0, true, 0, out);
    b.button(1, true, 0, out);
    b.button(1, false, MouseButtons::kMinPress, out);
    b.releaseAll(out);
    b.releaseAll(out);
    EXPECT_EQ(said(out), "L+ R+ R- L-");
}

}  // namespace
}  // namespace host
