#include "host/headless/headless_host.h"

#include "host/headless/wav_sink.h"

namespace host {

HeadlessHost::HeadlessHost(const std::string& wavPath) : audio_(makeHeadlessSink(wavPath)) {}
HeadlessHost::~HeadlessHost() = default;

}  // namespace host
