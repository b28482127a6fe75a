#include "platform/machine/input_recorder.h"

#include <algorithm>

namespace platform {
namespace {

// A recording keeps one mouse position per this much time of continuous movement.
constexpr Micros kMoveRecordInterval = 50'000;

}  // namespace

void InputRecorder::open(const std::string& path) {
    file_.reset(std::fopen(path.c_str(), "w"));
    if (file_) std::fputs("# recorded input\n", file_.get());
}

void InputRecorder::record(const std::string& line, Micros t) {
    if (!file_) return;
    if (line.rfind("mouse ", 0) == 0) {
        // A moving mouse reports many positions a second: the recording keeps the last one of
        // every short stretch, and the one before any other event.
        if (!pendingMove_.empty() && t - pendingSince_ >= kMoveRecordInterval) flush();
        if (pendingMove_.empty()) pendingSince_ = t;
        pendingMove_ = line;
        pendingMoveAt_ = t;
        return;
    }
    flush();
    write(line, t);
}

void InputRecorder::flush() {
    if (pendingMove_.empty()) return;
    write(pendingMove_, pendingMoveAt_);
    pendingMove_.clear();
}

void InputRecorder::write(const std::string& line, Micros t) {
    // A script's wait is at most a day long.
    constexpr Micros kMaxWaitMs = 86'400'000;
    for (Micros ms = (t - lastRecorded_) / 1000; ms > 0;) {
        Micros chunk = std::min(ms, kMaxWaitMs);
        std::fprintf(file_.get(), "wait %lld\n", static_cast<long long>(chunk));
        ms -= chunk;
        lastRecorded_ += chunk * 1000;
    }
    std::fprintf(file_.get(), "%s\n", line.c_str());
    std::fflush(file_.get());
}

}  // namespace platform
