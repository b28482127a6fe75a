// Test bench for programs on the BASIC run time without a whole program run: a PC on a manual
// clock, its text screen, keys typed ahead, optionally a drive folder. Everything the
// program writes is also kept as the byte stream a pipe would get, so trailing blanks show.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console/basic_runtime.h"
#include "platform/console/console.h"
#include "platform/core/runtime.h"
#include "platform/dos/dos_system.h"
#include "platform/input/keyboard.h"
#include "platform/machine/pc.h"
#include "platform/vga/vga_adapter.h"

namespace basic::testing {

// The bench is the PC's clock; the PC itself is switched on with it.
class Bench : public platform::ManualRuntime {
  public:
    Bench() { powerOn({}); }
    ~Bench() override { pc_.reset(); }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    // Keys reach the keyboard buffer when the program waits for one; with none left the wait
    // ends the program with error 162, like a script that is used up.
    void type(std::string_view text) {
        for (char c : text) typeAhead.push_back(keyboard::forChar(static_cast<uint8_t>(c)));
    }
    void press(uint8_t scan) { typeAhead.push_back({0, scan}); }
    void enter() { typeAhead.push_back(keyboard::forChar('\r')); }
    void waitForInput() override {
        if (typeAhead.empty()) platform::runError(162);
        while (!typeAhead.empty() && keys->push(typeAhead.front())) typeAhead.pop_front();
    }
    void consoleOutput(std::string_view bytes) override { out += bytes; }

    // A drive C: on `folder` (created when missing). The PC is switched on again with it, so
    // this comes before anything else.
    void useDrive(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        platform::PcOptions o;
        o.driveC = folder;
        powerOn(o);
    }

    // Row r (1..25) as 80 code page 437 bytes, and the attribute of a cell.
    std::string row(int r) const {
        std::string s;
        for (int c = 0; c < 80; ++c) s += static_cast<char>(cell(r, c + 1, 0));
        return s;
    }
    // Row r without its trailing blanks.
    std::string text(int r) const {
        std::string s = row(r);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    uint8_t attr(int r, int c) const { return cell(r, c, 1); }
    int cursorRow() const { return adapter->cursorRow() + 1; }
    int cursorCol() const { return adapter->cursorCol() + 1; }

    // The PC's devices, as long as it is on.
    vga::Adapter* adapter = nullptr;
    keyboard::Buffer* keys = nullptr;
    std::deque<keyboard::Keystroke> typeAhead;
    std::string out;

  private:
    void powerOn(const platform::PcOptions& options) {
        pc_.reset();
        pc_.emplace(*this, options);
        adapter = &pc_->adapter();
        keys = &pc_->keys();
    }
    uint8_t cell(int r, int c, int k) const {
        return adapter->text()[static_cast<size_t>(((r - 1) * 80 + (c - 1)) * 2 + k)];
    }
    std::optional<platform::Pc> pc_;
};

// Runs `f` and returns the run-time error it ends with (0 when it returns).
template <class F>
uint16_t errorOf(F&& f) {
    try {
        f();
    } catch (const platform::RunError& e) {
        return e.code;
    }
    return 0;
}

}  // namespace basic::testing
