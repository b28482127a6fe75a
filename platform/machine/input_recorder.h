// Writes the user's input events as a script (--record), with the waits between them.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/runtime.h"

namespace platform {

class InputRecorder {
  public:
    // Starts a recording into `path` (the runner checked that it can be written).
    void open(const std::string& path);
    bool active() const { return file_ != nullptr; }
    // One script line for an event at time `t`.
    void record(const std::string& line, Micros t);
    // Writes what is still held back (the last mouse position).
    void flush();

  private:
    void write(const std::string& line, Micros t);

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, &std::fclose};
    Micros lastRecorded_ = 0;
    std::string pendingMove_;  // the latest mouse position, not yet written
    Micros pendingMoveAt_ = 0;
    Micros pendingSince_ = 0;
};

}  // namespace platform
