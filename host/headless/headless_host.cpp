/*
 * Picks the audio sink when the host is built: a silent sink for an empty path, otherwise a WAV
 * sink writing there; audioError reports only WAV failures.
 */
#include "host/headless/headless_host.h"

#include "host/headless/wav_sink.h"

namespace host {

HeadlessHost::HeadlessHost(const std::string& wavPath) {
    if (wavPath.empty())
        audio_ = std::make_unique<headless::SilentSink>();
    else
        audio_ = std::make_unique<headless::WavSink>(wavPath);
}

HeadlessHost::~HeadlessHost() = default;

std::string HeadlessHost::audioError() const {
    auto* wav = dynamic_cast<headless::WavSink*>(audio_.get());
    return wav ? wav->error() : std::string();
}

}  // namespace host
