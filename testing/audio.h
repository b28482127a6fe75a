// Audio sinks for tests: what the headless host plays into (rendered as program time passes,
// optionally kept and written to a WAV file), and silence.
#pragma once

#include "host/headless/wav_sink.h"

namespace qt_test {

using host::headless::SilentSink;
using host::headless::WavSink;

}  // namespace qt_test
