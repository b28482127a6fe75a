#include "reader/launch/issue_folder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "testing/files.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The folder the reader is given, the folder it reads its issue from, and whether it says it
// found none.
TEST(IssueFolder, TheIssuesFolderItsDataFolderOrANoteWhereThereIsNone) {
    qt_test::TempDir d("issue_folder");
    qt_test::writeText(d / "issue/data/nk96menu.___", "");
    qt_test::writeText(d / "upper/DATA/NK96MENU.___", "");
    qt_test::writeText(d / "nomenu/data/setup.nkm", "");
    fs::create_directories(d / "empty");
    struct Case {
        std::string given, reads;
        bool note;
    };
    for (const Case& c : {
             Case{"issue", "issue", false},
             Case{"upper", "upper", false},
             Case{"issue/data", "issue", false},
             Case{"issue/data/", "issue", false},
             Case{"upper/DATA", "upper", false},
             Case{"empty", "empty", true},
             Case{"nomenu", "nomenu", true},
             Case{"nomenu/data", "nomenu/data", true},
         }) {
        platform::RunPlan plan;
        plan.options.driveC = (d / c.given).string();
        std::ostringstream err;
        nk96::launch::findIssue(plan, err);
        EXPECT_TRUE(fs::equivalent(plan.options.driveC, d / c.reads)) << c.given;
        EXPECT_EQ(err.str().empty(), !c.note) << c.given << ": " << err.str();
        if (c.note) EXPECT_NE(err.str().find("nk96menu.___"), std::string::npos);
    }
}

}  // namespace
