// The reader's start, on the launcher's side: the folder of the issue it reads. The reader
// itself reads its files relative to drive C:, as it did from the directory it was started in;
// this says where that is when it is not an issue's folder.
#pragma once

#include <filesystem>
#include <iosfwd>

#include "platform/machine/program_runner.h"

namespace nk96::launch {

// True when `folder` holds the issue's menu file, data\nk96menu.___ (names ignore case).
bool isIssueFolder(const std::filesystem::path& folder);

// The sample issue that comes with the reader: installed beside it (PREFIX/share/quelltakt96/
// issue for PREFIX/bin/nk96) or built beside it in the build tree; empty when there is none.
std::filesystem::path defaultIssue();

// Chooses drive C:, the issue's folder: the folder named on the command line (`nk96 FOLDER`),
// else --drive-c, else the current folder; with neither given and no issue in the current
// folder, the sample issue (said on `err`). A folder that is itself an issue's data folder
// stands for the issue's folder; a folder without an issue is named on `err` with what was
// expected (the reader then ends as it does without its menu file).
void findIssue(platform::RunPlan& plan, std::ostream& err);

}  // namespace nk96::launch
