// The platform's host interface under the names the hosts use.
#pragma once

#include "platform/machine/host.h"

namespace host {

using platform::Event;
using platform::Host;
using platform::Micros;
using sound::AudioRender;
using sound::AudioSink;
using vga::Frame;

}  // namespace host
