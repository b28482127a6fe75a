// Reading a driver file through DOS.
#pragma once

#include <string_view>

#include "platform/core/pstring.h"
#include "platform/gfx/user_driver.h"

namespace gfx {

// Reads and checks `path` + `name` + ".BGI" (a backslash is put between path and name when the
// path does not end in one or in a drive colon). Returns grOk, grFileNotFound when the file
// cannot be opened, grNoLoadMem when it is larger than a driver can be, or the result of
// parseDriverFile; a driver whose name differs from `name` is grInvalidDriver.
int loadDriverFile(const platform::PString& path, std::string_view name, DriverInfo& out);

}  // namespace gfx
