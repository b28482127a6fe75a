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
        // Named with --drive-c, or as the folder on the command line (which wins).
        for (bool positional : {false, true}) {
            platform::RunPlan plan;
            if (positional) {
                plan.options.folder = (d / c.given).string();
            } else {
                plan.options.driveC = (d / c.given).string();
                plan.options.driveCGiven = true;
            }
            std::ostringstream err;
            nk96::launch::findIssue(plan, err);
            EXPECT_TRUE(fs::equivalent(plan.options.driveC, d / c.reads)) << c.given;
            EXPECT_EQ(err.str().empty(), !c.note) << c.given << ": " << err.str();
            if (c.note) {
                EXPECT_NE(err.str().find("nk96menu.___"), std::string::npos);
            }
        }
    }
}

// With no folder named and no issue in the current folder, the sample issue built (or
// installed) beside the reader opens, and the reader says which.
TEST(IssueFolder, WithoutAnIssueHereTheSampleIssueOpens) {
    fs::path sample = nk96::launch::defaultIssue();
    if (sample.empty()) GTEST_SKIP() << "no sample issue built beside the tests";
    EXPECT_TRUE(nk96::launch::isIssueFolder(sample));
    qt_test::TempDir d("no_issue_here");
    fs::path old = fs::current_path();
    fs::current_path(d.path);
    platform::RunPlan plan;
    std::ostringstream err;
    nk96::launch::findIssue(plan, err);
    fs::current_path(old);
    EXPECT_TRUE(fs::equivalent(plan.options.driveC, sample));
    EXPECT_NE(err.str().find(sample.string()), std::string::npos) << err.str();
}

}  // namespace
