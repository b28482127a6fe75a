/*
 * Chooses drive C: for the reader by looking for data/nk96menu.___ with names matched in any case,
 * as DOS does. findIssue is the entry point: it checks the named or current folder with
 * isIssueFolder, which uses entry and holdsMenu, and otherwise falls back to a sample issue found
 * beside the executable. Filesystem errors are taken to mean that nothing was found.
 */
#include "reader/launch/issue_folder.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

namespace nk96::launch {
namespace {

namespace fs = std::filesystem;

// Unequal lengths fail at once; case is folded byte by byte with tolower.
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The entry of `folder` named `name` in any case, as DOS finds it.
std::optional<fs::path> entry(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    // An unreadable folder, or an error partway through, ends the search with no match; the first
    // match in directory order wins.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (sameName(it->path().filename().string(), name)) return it->path();
    return std::nullopt;
}

bool holdsMenu(const fs::path& dataFolder) {
    std::error_code ec;
    auto menu = entry(dataFolder, "nk96menu.___");
    return menu && fs::is_regular_file(*menu, ec);
}

}  // namespace

bool isIssueFolder(const fs::path& folder) {
    std::error_code ec;
    auto data = entry(folder, "data");
    return data && fs::is_directory(*data, ec) && holdsMenu(*data);
}

fs::path defaultIssue() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    fs::path bin = exe.parent_path();
    for (const fs::path& candidate :
         {bin / ".." / "share" / "quelltakt96" / "issue", bin / ".." / "issue"}) {
        // weakly_canonical resolves the ".." steps; the installed location is tried before the
        // build tree.
        fs::path c = fs::weakly_canonical(candidate, ec);
        if (!ec && isIssueFolder(c)) return c;
    }
    return {};
}

void findIssue(platform::RunPlan& plan, std::ostream& err) {
    platform::Options& o = plan.options;
    // A folder given on the command line overrides --drive-c.
    if (!o.folder.empty()) o.driveC = o.folder;
    std::error_code ec;
    if (o.folder.empty() && !o.driveCGiven && !isIssueFolder(fs::current_path(ec))) {
        if (fs::path sample = defaultIssue(); !sample.empty()) {
            err << "nk96: no issue in this folder; opening the sample issue in " << sample.string()
                << "\n";
            o.driveC = sample.string();
            return;
        }
    }
    fs::path folder = fs::absolute(o.driveC, ec).lexically_normal();
    // A trailing separator leaves an empty filename, so "x/" becomes "x" before the name check.
    if (!folder.has_filename()) folder = folder.parent_path();
    if (isIssueFolder(folder)) return;
    // For example, "/issues/may/data" holding the menu becomes "/issues/may".
    if (sameName(folder.filename().string(), "data") && holdsMenu(folder)) {
        plan.options.driveC = folder.parent_path().string();
        return;
    }
    // driveC is left unchanged here.
    err << "nk96: no issue in " << folder.string()
        << ": an issue's folder holds a folder data with the menu file nk96menu.___ (start "
           "nk96 in it, or name it with --drive-c)\n";
}

}  // namespace nk96::launch
