// The identity file "data\ident96.nkt" and its keys in issue.txt: the issue's own root title,
// window title, imprint box and closing text (see platform/core/issue_identity.h for the file).
//
//   root-title    = TEXT     the title of panel 1 and of the root menu (1..34 characters)
//   window-title  = TEXT     the window's title (1..60 characters)
//   imprint       = FILE     the imprint box: a text file of exactly 10 lines
//   closing-text  = FILE     the closing text: a text file of exactly 23 lines
//   identity-file = FILE     instead of the four: a finished identity file, taken as it is
//
// Texts are UTF-8 with a code page 437 form for every character; an issue without any of these
// keys gets no identity file, and the reader shows its built-in texts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/issue_identity.h"
#include "tools/formats/diag.h"

namespace nk96tools {

constexpr const char* kIdentityName = platform::identity::kFileName;

// The source names unpack gives the two text files.
constexpr const char* kImprintSource = "impressum-kasten.txt";
constexpr const char* kClosingSource = "abspann.txt";

// True for the keys above.
bool isIdentityKey(std::string_view key);

// One identity line of issue.txt.
struct IdentityKey {
    std::string key;
    std::string value;
    int line = 0;
};

// Finds the file that an issue.txt line names (`label` names the line in messages).
using LocateFile =
    std::function<std::filesystem::path(const std::string& name, const std::string& label)>;

// The plain identity file that the keys give, or nothing when there are none. Throws
// FormatError "file:line: ..." for a text that breaks the reader's rules, a text file with
// another number of lines, or identity-file given together with the other keys.
std::optional<std::vector<uint8_t>> buildIdentityFile(const std::vector<IdentityKey>& keys,
                                                      const std::string& manifestName,
                                                      const LocateFile& locate, Warnings& warnings);

// A source file that unpack writes: its name relative to the sources, and its text.
using WriteSource = std::function<void(const std::string& name, const std::string& text)>;

// Writes the sources for the plain identity file `plain` through `write` and returns the
// issue.txt lines that name them, such that buildIdentityFile gives `plain` again. A file that the
// keys cannot give byte for byte (one the reader refuses, or with its sections in another order) is
// kept as a plain file under identity-file.
std::string unpackIdentityFile(std::span<const uint8_t> plain, const WriteSource& write,
                               const std::string& label, Warnings& warnings);

}  // namespace nk96tools
