// Where a run's printout goes: the file of --printer, else the printer of the user's settings,
// else, when someone watches the run (a window or a terminal), a PDF in the user's documents
// folder under "Quelltakt 96". A headless run without either keeps no printout (and says so
// when something is printed): scripted runs and tests never write into anyone's documents.
#pragma once

#include <ctime>
#include <filesystem>

#include "platform/machine/options.h"

namespace platform {

struct PrinterDestination {
    std::filesystem::path file;  // empty: nothing keeps the printout
    bool makeFolder = false;     // the folder is made when the first printout comes
};

// The documents folder as `xdg-user-dir DOCUMENTS` finds it: XDG_DOCUMENTS_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs), else of the environment, else
// ~/Documents. Empty when there is no home folder.
std::filesystem::path documentsFolder();

// `watched`: a person sees the run (a real-time host). `start`: when the run began, which
// names the default document.
PrinterDestination printerDestination(const Options& options, bool watched, std::time_t start);

}  // namespace platform
