// Whole files of the tools, read and written with errors that name the file and the system's
// reason ("data/setup.nkm: cannot write (No space left on device)"), in the form of the other
// errors of the tools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace nk96tools {

namespace fs = std::filesystem;

// The system's text for an errno value.
std::string reasonOf(int error);

// The bytes of a file (a directory or an unreadable file is a FormatError). `label` leads the
// message when it is given: "label: cannot read PATH (reason)"; else "PATH: cannot read
// (reason)".
std::vector<uint8_t> readWholeFile(const fs::path& path, const std::string& label = {});

// Writes `bytes` as the file `path`. An existing regular file (or a missing one) is replaced
// by a file written beside it and renamed over it, keeping its permissions, so a failed write
// leaves the old file as it was; anything else that is there (a device, a pipe) is written
// to directly. Throws FormatError "PATH: cannot write (reason)".
void writeWholeFile(const fs::path& path, std::span<const uint8_t> bytes);

// Writes `bytes` as the new file `path`, which must not exist yet. Errors name `shownAs`.
void writeNewFile(const fs::path& path, std::span<const uint8_t> bytes, const fs::path& shownAs);

}  // namespace nk96tools
