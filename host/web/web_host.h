// The browser host of the programs: the emulated monitor on the page's canvas, the page's
// keyboard and mouse as the PC's. Only the web build has it; the page (page/qt_web.js) holds
// the other half: the DOM events it queues and the canvas it draws on.
#pragma once

#include <memory>

#include "platform/machine/host.h"
#include "platform/machine/program_runner.h"

namespace host {

std::unique_ptr<platform::Host> openWebHost(const platform::Options& options);

}  // namespace host
