// A whole issue: its description file "issue.txt" (which sources make which data files), the
// build of a data directory from it, and the way back from a data directory to sources.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/formats/diag.h"
#include "tools/formats/picture.h"

namespace nk96tools {

namespace fs = std::filesystem;

constexpr const char* kIssueFile = "issue.txt";

// The pictures that issue.txt can name as "builtin", drawn in memory by the program that
// builds (nk96-issue passes the sample issue's own); an empty one makes "builtin" an error.
struct BuiltinPictures {
    std::function<IndexedImage()> main;
    std::function<IndexedImage()> title;
};

// Builds the data directory `dest` from the issue in `source` (a directory holding issue.txt,
// or the description file itself). Files that the sources name (relative, below the folder of
// the file that names them) are looked up next to that file, then in each of `assets` in
// order. `dest` lies outside the issue's folder; it gets the new data files and loses issue
// files that this build no longer makes, and keeps anything else. Throws FormatError on the
// first fault, and `dest` is then as it was.
void buildIssue(const fs::path& source, const fs::path& dest, const std::vector<fs::path>& assets,
                Warnings& warnings, const BuiltinPictures& builtin = {});

// Writes sources for the data directory `data` into `dest` (which must be empty or absent
// unless `force`, and lie outside `data`), so that buildIssue(dest) gives the same bytes again.
// What cannot be written as source text or PNG is kept as a plain (unscrambled) file. A data
// directory without the graphics driver gets the builtin one (with a warning). Throws
// FormatError on the first fault, and `dest` is then as it was.
void unpackIssue(const fs::path& data, const fs::path& dest, bool force, Warnings& warnings);

}  // namespace nk96tools
