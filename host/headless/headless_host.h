// The host of headless runs: no window, no audio device, a virtual clock. Input comes from
// scripts and what the screen shows goes to snapshot files, both handled by the machine.
#pragma once

#include <memory>
#include <string>

#include "host/host_interface.h"

namespace host {

class HeadlessHost final : public Host {
  public:
    // `wavPath`: when not empty, what the sound device plays is written there.
    explicit HeadlessHost(const std::string& wavPath = {});
    ~HeadlessHost() override;
    bool realTime() const override { return false; }
    Micros clock() override { return 0; }
    void pollEvents(std::vector<Event>&) override {}
    void waitEvent(Micros) override {}
    void present(const Frame&) override {}
    AudioSink& audio() override { return *audio_; }
    // Why the WAV file could not be written; empty when all is well.
    std::string audioError() const;

  private:
    std::unique_ptr<AudioSink> audio_;
};

}  // namespace host
