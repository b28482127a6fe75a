// A new version of a folder, made in a new folder beside it and put in its place only when it
// is complete, so that a run that fails half way (a full disk, bad data) leaves the folder
// exactly as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "tools/formats/diag.h"

namespace nk96tools {

namespace fs = std::filesystem;

class FolderUpdate {
  public:
    // `dest` may be missing (its parent folders are made); when it is there it must be a
    // folder. A link to a folder updates the folder it leads to. Throws FormatError.
    explicit FolderUpdate(const fs::path& dest);
    // Removes the new folder unless it was put in place.
    ~FolderUpdate();
    FolderUpdate(const FolderUpdate&) = delete;
    FolderUpdate& operator=(const FolderUpdate&) = delete;

    // Writes the file `name` (relative; its folders are made) into the new version. Errors
    // name the file as it will be in `dest`, with the system's reason.
    void write(const std::string& name, std::span<const uint8_t> bytes);

    // Carries over into the new version what `dest` holds and this run did not write (folders
    // that both have are merged), except the top-level entries for which `carry` says false,
    // and puts the new version in the place of `dest`.
    void commit(const std::function<bool(const std::string& name)>& carry, Warnings& warnings);

  private:
    void carryOver(const fs::path& from, const fs::path& to,
                   const std::function<bool(const std::string&)>* carry);

    fs::path shown_;  // dest as given, for messages
    fs::path dest_;   // dest resolved: absolute, without links
    fs::path new_;    // the new version, beside dest_
    bool destExists_ = false;
    bool committed_ = false;
};

}  // namespace nk96tools
