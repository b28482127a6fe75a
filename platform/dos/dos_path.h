// DOS names on a host folder. A DOS name (code page 437 bytes, backslashes or slashes, any
// letter case, an optional "C:") is normalised the way the DOS kernel does it and then matched
// component by component against the real directory listing of the drive folder. Nothing a
// name says can leave that folder: ".." stops at the root, a leading separator means the drive
// root, and symbolic links that lead outside are refused.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

enum class Device : uint8_t {
    None,     // a file or directory on the drive
    Printer,  // LPT1, PRN
    Null,     // NUL
    Other,    // CON, AUX, COMn, LPT2, LPT3, CLOCK$: names DOS keeps for devices we do not have
};

// A DOS name taken apart: the directory components (normalised, clamped at the root) and the
// final component, still in the letters the caller wrote.
struct ParsedName {
    uint16_t error = 0;  // 2 or 3 when the name itself is malformed
    std::vector<std::string> dirs;
    std::string leaf;  // empty when the name denotes the root itself
    Device device = Device::None;
};

// What a use of a name needs when the final component is bad: DOS answers "file not found" (2)
// for a name it looks up and "path not found" (3) for one it would create. A directory search
// allows the wildcards "?" and "*" in the final component.
enum class NameUse : uint8_t { Lookup, Create, Search };

ParsedName parseName(std::string_view dosName, NameUse use);

struct ResolvedName {
    uint16_t error = 0;
    Device device = Device::None;
    std::filesystem::path host;  // the existing entry, or where a new file goes
    bool exists = false;
    bool isDirectory = false;
};

// Resolves against `root`, which must be an absolute canonical path (System keeps one). Each
// directory must exist (else 3); the leaf may be missing (exists = false, host = the place for
// a new file with the name as given).
ResolvedName resolveName(const std::filesystem::path& root, std::string_view dosName, NameUse use);

// The host folder of the directories `dirs` (already normalised, see ParsedName), or 3.
uint16_t resolveDirectory(const std::filesystem::path& root, const std::vector<std::string>& dirs,
                          std::filesystem::path& out);

// False for a symbolic link whose target is missing or lies outside `root`.
bool staysOnDrive(const std::filesystem::path& root, const std::filesystem::path& entry);

// Upper case as the DOS kernel folds names (code page 437: ASCII letters and the accented
// letters that have a capital form in the code page).
uint8_t upperCase(uint8_t c);
std::string upperCase(std::string_view s);

// A host file name in code page 437; false when it has no such form.
bool hostNameToDos(const std::filesystem::path& name, std::string& out);

// An entry of a host folder under the name DOS sees: the host name itself when it is an 8.3
// name, else an alias of the form "BOUNCE~1.TXT" (as the DOS of a mounted host folder shows a
// long name). Aliases depend only on the folder's names (never on the order the host lists
// them), and no two entries of a folder share a name regardless of case. A lookup of the alias
// finds the entry; the long name itself is found as well.
struct FolderEntry {
    std::filesystem::path host;  // the host name (no folder)
    std::string name;            // code page 437
};
std::vector<FolderEntry> listFolder(const std::filesystem::path& dir);
// The same for the host names of a folder given as a list (a folder made of two, as the write
// overlay's).
std::vector<FolderEntry> folderEntries(std::vector<std::filesystem::path> hostNames);

}  // namespace dos
