/*
 * A fixed ring of keystrokes, reached through one global pointer that setBuffer installs and
 * buffer() checks, reporting no device when it is unset. keyPressed and keyHeld poll input first
 * and then mark the buffer observed. readKey hands out a kept scan code before anything else;
 * otherwise it waits until a keystroke arrives, and a keystroke whose character is 0 leaves its
 * scan code for the next call. forChar maps characters to the scan codes of the US layout.
 */
#include "platform/input/keyboard.h"

#include <cctype>

#include "platform/core/runtime.h"

namespace keyboard {
namespace {
Buffer* g_buffer = nullptr;
}

bool Buffer::push(Keystroke k) {
    if (count_ == kCapacity) return false;
    // The free slot follows the last keystroke: head 14 with count 3 writes slot (14+3)%15 = 2.
    ring_[(head_ + count_) % kCapacity] = k;
    ++count_;
    return true;
}

// Callers must check empty() first; readKey does so by waiting until a keystroke arrives.
Keystroke Buffer::pop() {
    Keystroke k = ring_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return k;
}

uint8_t Buffer::takePendingScan() {
    uint8_t s = pendingScan_;
    pendingScan_ = 0;
    return s;
}

void Buffer::hold(Keystroke k, int64_t since) {
    holding_ = true;
    held_ = k;
    heldSince_ = since;
}

void Buffer::release(Keystroke k) {
    // Only a release of the same character and scan code ends the hold, so letting go of some
    // other key leaves it held.
    if (holding_ && held_.ch == k.ch && held_.scan == k.scan) holding_ = false;
}

Buffer& buffer() {
    if (!g_buffer) [[unlikely]]
        platform::noDevice("keyboard");
    return *g_buffer;
}
void setBuffer(Buffer* b) {
    g_buffer = b;
}

bool keyPressed() {
    platform::runtime().poll(platform::PollKind::Input);
    Buffer& b = buffer();
    b.observed = true;
    return b.hasPendingScan() || !b.empty();
}

bool keyHeld(Keystroke& k) {
    platform::Runtime& rt = platform::runtime();
    rt.poll(platform::PollKind::Input);
    Buffer& b = buffer();
    b.observed = true;
    // With 200000 passed since the press, 200000 < 250000 and no key counts as held yet.
    if (!b.holding() || rt.now() - b.heldSince() < kTypematicDelay) return false;
    k = b.heldKey();
    return true;
}

uint8_t readKey() {
    Buffer& b = buffer();
    // The second half of an extended key is served at once, without waiting.
    if (b.hasPendingScan()) {
        platform::work();
        return b.takePendingScan();
    }
    while (b.empty()) {
        b.observed = true;
        platform::runtime().waitForInput();
    }
    b.observed = true;
    platform::work();
    Keystroke k = b.pop();
    if (k.ch == 0) b.setPendingScan(k.scan);
    return k.ch;
}

Keystroke forChar(uint8_t ch) {
    // Scan codes of the US layout's keys for the characters that have one; others come from
    // Alt+numpad on a PC and carry scan code 0.
    static constexpr char kRow1[] = "1234567890-=";
    static constexpr char kRow2[] = "qwertyuiop[]";
    static constexpr char kRow3[] = "asdfghjkl;'`";
    static constexpr char kRow4[] = "\\zxcvbnm,./";
    int c = std::tolower(ch);
    auto find = [&](const char* row, uint8_t first) -> uint8_t {
        for (int i = 0; row[i]; ++i)
            if (row[i] == c) return static_cast<uint8_t>(first + i);
        return 0;
    };
    uint8_t scan = 0;
    if (ch == 13)
        scan = kEnter;
    else if (ch == 27)
        scan = kEsc;
    else if (ch == 8)
        scan = kBackspace;
    else if (ch == 9)
        scan = kTab;
    else if (ch == ' ')
        scan = kSpace;
    else if (ch < 0x80) {
        // Each row's scan codes run consecutively from its first one: 'w' is index 1 of kRow2,
        // giving 0x11; 'Q' lowers to 'q', giving 0x10.
        scan = find(kRow1, 0x02);
        if (!scan) scan = find(kRow2, 0x10);
        if (!scan) scan = find(kRow3, 0x1E);
        if (!scan) scan = find(kRow4, 0x2B);
    }
    return {ch, scan};
}

}  // namespace keyboard
