// The emulated PC for fuzzing the reader's readers of outside data: a scratch drive folder with a
// data directory, a PC without a whole program run, and a clock whose keyboard is fed from a
// fixed list of keys, one key each time the program has been waiting for one for a while. Made
// once per process and reused for every input; begin() switches a new PC on for each input
// (every device in its start state) and sets the reader's globals as at program start.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/pstring.h"
#include "platform/core/runtime.h"
#include "platform/input/keyboard.h"
#include "platform/machine/pc.h"
#include "testing/temp_dir.h"

namespace qtfuzz {

// The key list is used up and the program still waits for input: the run ends here.
struct InputEnded {};

// A virtual clock whose polls pass a little time, and a keyboard fed from a list of keys.
class FeedRuntime : public platform::Runtime {
  public:
    platform::Micros now() const override { return now_; }
    void poll(platform::PollKind kind) override;
    void delay(platform::Micros us) override;
    void waitForInput() override;

    void reset(std::vector<keyboard::Keystroke> keys);

  private:
    void countPoll();
    void feed(bool waiting);

    platform::Micros now_ = 0;
    std::deque<keyboard::Keystroke> keys_;
    uint64_t polls_ = 0;
    uint32_t idleInputPolls_ = 0;
};

class ReaderFixture {
  public:
    // The one fixture of the process (made on first use, removed at exit).
    static ReaderFixture& get();
    ~ReaderFixture();

    // Starts an input: a PC just switched on (its sound device playing on `audio`, if given),
    // the reader's globals reset, the given keys to type.
    void begin(std::vector<keyboard::Keystroke> keys = {}, sound::AudioSink* audio = nullptr);
    // Switches the PC off: its sound device lets go of the audio sink.
    void end();

    // Files of the drive's data directory ("data\NAME" for the program).
    void putData(const std::string& name, std::span<const uint8_t> bytes) const;
    void putDataScrambled(const std::string& name, std::span<const uint8_t> bytes) const;

    // 640x480 in 16 colours with the ROM font, as the reader's start-up leaves them.
    bool planarScreen();

  private:
    ReaderFixture();
    ReaderFixture(const ReaderFixture&) = delete;
    ReaderFixture& operator=(const ReaderFixture&) = delete;

    qt_test::TempDir drive_{"fuzz"};
    FeedRuntime runtime_;
    std::optional<platform::Pc> pc_;  // the runtime is its clock
};

// Keystrokes by name for the key lists: a character, or one of Esc, Enter, Up, Down, PgUp, PgDn.
keyboard::Keystroke key(const char* name);

// Runs `body`, taking the ways a program run ends (exit, run-time error, input used up) as the
// normal end of the input; anything else propagates and fails the run.
template <class Body>
void runProgram(Body body) {
    try {
        body();
    } catch (const platform::ProgramExit&) {
    } catch (const platform::RunError&) {
    } catch (const InputEnded&) {
    }
}

}  // namespace qtfuzz
