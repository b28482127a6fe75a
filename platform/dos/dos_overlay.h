// The write overlay of drive C:, as emulators mount a drive they must not change. Names resolve
// in the overlay folder first and then in the drive folder; whatever a program creates, changes,
// renames or deletes happens in the overlay folder, and the drive folder is never modified:
//
// - A file of the drive folder is read in place until something writes to it; then it is
//   copied into the overlay folder (same relative path, the drive folder's spelling) and
//   changed there. Creating it anew makes an empty copy.
// - Deleting or renaming away a file of the drive folder records its name in the overlay
//   folder's "[deleted files].txt" (one DOS path a line); a recorded file is gone for DOS.
// - A directory listing merges both folders; the overlay's entry wins over the drive folder's.
// - The overlay folder is created at the first write. Host names in it that start with "[" are
//   the overlay's own (DOS names cannot contain "["); DOS never sees them.
//
// The DOS name rules hold in both folders: nothing leaves either folder, symbolic links are
// followed only within their own folder (the overlay creates none). Directories cannot be
// renamed on an overlaid drive (error 5): no program here does it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_path.h"

namespace dos {

// Where the writes of a program whose drive folder is `driveFolder` go. `chosen` (from
// --drive-c-writes) when given; otherwise the default:
// $XDG_STATE_HOME/quelltakt96/overlays/<name>-<hash>, with ~/.local/state when XDG_STATE_HOME
// is unset or not absolute, <name> the drive folder's own name and <hash> a stable hash of its
// absolute path, so that each issue folder has an overlay of its own. `path` is empty when the
// writes go into the drive folder itself (chosen to be that folder). `error` says what is
// wrong: no place for the default (neither variable set), or a writes folder inside the drive
// folder or containing it.
struct WritesFolder {
    std::filesystem::path path;
    std::string error;
};
WritesFolder writesFolderFor(const std::filesystem::path& driveFolder,
                             const std::filesystem::path& chosen);

// The default folder's last component for a drive folder (an absolute canonical path).
std::string overlayFolderName(const std::filesystem::path& driveFolder);

class Overlay {
  public:
    // `base`: the drive folder, absolute and canonical; `upper`: the overlay folder, absolute,
    // need not exist yet. Reads the record of deleted files if there is one.
    Overlay(std::filesystem::path base, std::filesystem::path upper);

    const std::filesystem::path& upper() const { return upper_; }

    // A DOS name on the merged drive, as resolveName answers for one folder. An existing entry's
    // host path lies in whichever folder holds it; a missing one's is its place in the overlay
    // folder (whose directories may still have to be made: prepareCreate).
    ResolvedName resolve(std::string_view dosName, NameUse use) const;
    // The host path lies in the drive folder: such a file is opened read-only and copied into the
    // overlay at the first write (copyUp).
    bool inBase(const std::filesystem::path& host) const;

    // Before a file is created at `r` (from resolve with NameUse::Create): makes the overlay's
    // directories and points r.host into them. `shadowed` gets the drive folder's file that the
    // new one replaces (empty if none): handles open on it must follow (they see the new file).
    uint16_t prepareCreate(ResolvedName& r, std::filesystem::path& shadowed);
    // Copies the drive folder's file `baseFile` into the overlay (once); `upperFile` gets the copy.
    uint16_t copyUp(const std::filesystem::path& baseFile, std::filesystem::path& upperFile);

    uint16_t remove(std::string_view dosName);
    uint16_t rename(std::string_view from, std::string_view to);

    // The entries of the merged directory `dirs` (normalised, see ParsedName): the overlay's,
    // then the drive folder's that the overlay neither has nor deleted. 3 when neither folder
    // has the directory.
    uint16_t list(const std::vector<std::string>& dirs,
                  std::vector<std::filesystem::directory_entry>& entries) const;

  private:
    // The record key of a drive-folder entry: its path below the drive folder, in DOS upper
    // case, components joined by backslashes.
    std::string keyOf(const std::filesystem::path& baseEntry) const;
    bool deleted(const std::filesystem::path& baseEntry) const;
    uint16_t markDeleted(const std::filesystem::path& baseEntry);
    uint16_t saveRecord() const;
    // The overlay's directory at `rel` below its root (spelled as the drive folder spells it),
    // made when missing, with the overlay folder itself.
    uint16_t makeUpperDir(const std::filesystem::path& rel, std::filesystem::path& out);
    bool ownEntry(const std::filesystem::path& host) const;

    std::filesystem::path base_;
    std::filesystem::path upper_;
    std::set<std::string> deleted_;
};

}  // namespace dos
