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

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The entry of `folder` named `name` in any case, as DOS finds it.
std::optional<fs::path> entry(const fs::path& folder, const std::string& name) {
    std::error_code ec;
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

void findIssue(platform::RunPlan& plan, std::ostream& err) {
    std::error_code ec;
    fs::path folder = fs::absolute(plan.options.driveC, ec).lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();
    if (isIssueFolder(folder)) return;
    if (sameName(folder.filename().string(), "data") && holdsMenu(folder)) {
        plan.options.driveC = folder.parent_path().string();
        return;
    }
    err << "nk96: no issue in " << folder.string()
        << ": an issue's folder holds a folder data with the menu file nk96menu.___ (start "
           "nk96 in it, or name it with --drive-c)\n";
}

}  // namespace nk96::launch
