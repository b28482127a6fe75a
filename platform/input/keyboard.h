// The BIOS keyboard buffer: keystrokes as (character, scan code), 0 as the character of an
// extended key. Programs see it through keyPressed/readKey, as through the BIOS.
#pragma once

#include <array>
#include <cstdint>

namespace keyboard {

struct Keystroke {
    uint8_t ch = 0;
    uint8_t scan = 0;
};

class Buffer {
  public:
    // Adds a keystroke as the keyboard interrupt would; false (a beep on a PC) when full.
    bool push(Keystroke k);
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }
    Keystroke pop();
    void clear() { head_ = count_ = 0; }
    // Extended keys are read as two characters: 0, then the scan code kept here.
    bool hasPendingScan() const { return pendingScan_ != 0; }
    uint8_t takePendingScan();
    void setPendingScan(uint8_t s) { pendingScan_ = s; }

    // The key held down now (host key-downs and script holds; a plain keystroke holds
    // nothing): pressing another key or letting this one go ends the hold. `since` is the
    // program time of the press.
    void hold(Keystroke k, int64_t since);
    void release(Keystroke k);
    bool holding() const { return holding_; }
    Keystroke heldKey() const { return held_; }
    int64_t heldSince() const { return heldSince_; }

    // Set whenever the program looks at the buffer; the script player waits for it.
    bool observed = false;

    static constexpr int kCapacity = 15;  // the BIOS ring holds 16 words, one always free

  private:
    std::array<Keystroke, kCapacity> ring_{};
    int head_ = 0;
    int count_ = 0;
    uint8_t pendingScan_ = 0;
    bool holding_ = false;
    Keystroke held_{};
    int64_t heldSince_ = 0;
};

Buffer& buffer();
void setBuffer(Buffer* b);

// A key is waiting (a poll point).
bool keyPressed();
// The next character, waiting for a key when none is there; an extended key gives 0 and then
// its scan code on the next call.
uint8_t readKey();

// The key held down for at least the typematic delay, the time after which a PC keyboard
// starts repeating it; none when no key is held that long. A program that steps on while a key
// is held reads this instead of counting the host's auto-repeat (a poll point).
bool keyHeld(Keystroke& k);
constexpr int64_t kTypematicDelay = 250'000;  // the shortest delay a PC keyboard offers

// Scan codes of the keys the programs use.
enum Scan : uint8_t {
    kEsc = 0x01,
    kBackspace = 0x0E,
    kTab = 0x0F,
    kEnter = 0x1C,
    kSpace = 0x39,
    kF1 = 0x3B,  // F1..F10 are 0x3B..0x44
    kF11 = 0x85,
    kF12 = 0x86,
    kHome = 0x47,
    kUp = 0x48,
    kPgUp = 0x49,
    kLeft = 0x4B,
    kRight = 0x4D,
    kEnd = 0x4F,
    kDown = 0x50,
    kPgDn = 0x51,
    kIns = 0x52,
    kDel = 0x53,
};

// The keystroke the BIOS delivers for a printable code page 437 character.
Keystroke forChar(uint8_t ch);

}  // namespace keyboard
