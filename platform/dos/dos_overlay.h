// The write overlay of drive C:, as emulators mount a drive they must not change. Names resolve
// in the overlay folder first and then in the drive folder; whatever a program creates, changes,
// renames or deletes happens in the overlay folder, and the drive folder is never modified:
//
// - A file of the drive folder is read in place until something writes to it; then it is
//   copied into the overlay folder (same relative path, same host names) and changed there.
//   Creating it anew makes an empty copy.
// - Deleting or renaming away a file of the drive folder records its path in the overlay
//   folder's "[deleted files].txt" (one path a line); a recorded file is gone for DOS.
// - A directory is the two folders' entries merged, the overlay's entry winning over the drive
//   folder's of the same host name; 8.3 aliases are made over the merged names, so that a
//   listing and a lookup agree.
// - The overlay folder is created at the first write. Host names in it that start with "[" are
//   the overlay's own (DOS names cannot contain "["); DOS never sees them.
//
// The DOS name rules hold in both folders: nothing leaves either folder, symbolic links are
// followed only within the drive folder, and none in the overlay folder (which makes none).
// Directories cannot be renamed on an overlaid drive (error 5): no program here does it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/dos_path.h"

namespace dos {

// Where the writes of a program whose drive folder is `driveFolder` go. `chosen` (from
// --drive-c-writes) when given; otherwise the default:
// $XDG_STATE_HOME/quelltakt96/overlays/<name>-<hash>, with ~/.local/state when XDG_STATE_HOME
// is unset or not absolute, <name> the drive folder's own name and <hash> a stable hash of its
// absolute path, so that each issue folder has an overlay of its own. `path` is empty when the
// writes go into the drive folder itself (chosen to be that folder). `error` says what is
// wrong: no place for the default (neither variable set), a writes folder that contains the
// drive folder, or a file. A writes folder inside the drive folder is hidden from DOS there.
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

    // The entries of the merged directory `dirs` (normalised, see ParsedName) under their DOS
    // names, with their host paths: the overlay's, and the drive folder's that the overlay
    // neither has nor deleted. 3 when neither folder has the directory.
    uint16_t list(const std::vector<std::string>& dirs,
                  std::vector<std::pair<FolderEntry, std::filesystem::path>>& out) const;

  private:
    // One directory of the merged drive: its folder in the overlay and in the drive folder,
    // empty where that one has none.
    struct Dir {
        std::filesystem::path upper;
        std::filesystem::path base;
    };
    // The host names of a directory (overlay's first) and which of them are the overlay's.
    struct Names {
        std::vector<std::filesystem::path> all;
        std::set<std::filesystem::path> inUpper;
    };
    Names names(const Dir& d) const;
    // The host name of the entry that the DOS component `comp` names, or empty: the exact name,
    // else the first equal without regard to case (in byte order), else the 8.3 alias.
    std::filesystem::path find(const Dir& d, const std::string& comp) const;
    // Walks the directories `dirs`; `rel` gets their host path below the roots.
    uint16_t walk(const std::vector<std::string>& dirs, Dir& d, std::filesystem::path& rel) const;
    // The drive folder's entry that the overlay's `upperEntry` stands for, if there is one that
    // is not deleted yet.
    std::filesystem::path baseTwin(const std::filesystem::path& upperEntry) const;

    bool deleted(const std::filesystem::path& baseEntry) const;
    uint16_t markDeleted(const std::filesystem::path& baseEntry);
    uint16_t saveRecord() const;
    // The overlay's directory at `rel` below its root, made (with the root) where missing.
    uint16_t makeUpperDir(const std::filesystem::path& rel, std::filesystem::path& out);

    std::filesystem::path base_;
    std::filesystem::path upper_;
    std::set<std::string> deleted_;  // paths below the drive folder, '/' between the names
};

}  // namespace dos
