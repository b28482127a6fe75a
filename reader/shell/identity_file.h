// The identity file "data\ident96.nkt": its own root title, imprint box, closing text
// and window title, scrambled like the other data files. An issue without one (any issue of
// 1996) keeps the built-in texts.
#pragma once

#include "platform/core/pstring.h"

namespace nk96::shell {

inline const platform::PString IdentityFile{"data\\ident96.nkt"};

// Takes the texts the identity file gives into RootTitle, ImprintLines and ClosingLines and
// gives the window its title. No file: nothing changes. A file that cannot be read or breaks
// the rules is reported on standard error and changes nothing either.
void ReadIdentityFile();

}  // namespace nk96::shell
