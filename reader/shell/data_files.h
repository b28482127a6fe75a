// Scrambled data files: every picture, music module, the title driver and every article lies in
// the data directory scrambled; each is unscrambled into one scratch file just before use.
#pragma once

#include "platform/core/data_scramble.h"
#include "platform/core/pstring.h"

namespace nk96::shell {

// The one key of all data files.
inline const platform::PString DataKey = platform::dataKey();
// Where every unscrambled file goes.
inline const platform::PString ScratchFile{"data\\Zwischli.dat"};

// Unscrambles `source` into the scratch file. A source that does not open leaves the scratch
// file as it was; any other file failure ends the program with the I/O error report.
void DecodeDataFile(const platform::PString& source, const platform::PString& key);

}  // namespace nk96::shell
