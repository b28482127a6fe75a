// Printing from the viewer in a whole run of the reader on the sample issue.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "reader/launch/issue_folder.h"
#include "reader/shell/program_flow.h"
#include "testing/files.h"
#include "testing/headless.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// To the first article of the second root entry, one print, and out again.
std::string printScript(const std::string& print) {
    return "idle\nkey Enter\nidle\nkey Enter\nidle\nkey b\nidle\nkey a\nidle\n" + print +
           "idle\nkey Esc\nidle\nkey Esc\nidle\nkey Esc\nidle\n";
}

// The original printed a copy on every pass of the viewer's loop while the print field was held
// (a file took hundreds per click). One press, however long, prints once: the same as the key.
TEST(Printing, OneClickOnThePrintFieldPrintsOnceLikeTheKey) {
    fs::path sample = nk96::launch::defaultIssue();
    if (sample.empty()) GTEST_SKIP() << "no sample issue built beside the tests";
    qt_test::TempDir d("print_once");
    fs::copy(sample, d / "issue", fs::copy_options::recursive);
    platform::ProgramInfo nk96{"nk96", &nk96::shell::Main, platform::ErrorReport::TurboPascal,
                               true};
    std::string printed[2];
    const char* how[2] = {"key d\n", "mouse 20 760\nidle\ndown left\nwait 100\nup left\n"};
    for (int k = 0; k < 2; ++k) {
        fs::path printer = d / ("printer" + std::to_string(k) + ".prn");
        auto r =
            qt_test::runHeadless(nk96, printScript(how[k]), d / "issue",
                                 {"--printer", printer.string(), "--snapshots", d.path.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        printed[k] = qt_test::readText(printer);
    }
    EXPECT_FALSE(printed[0].empty());
    EXPECT_EQ(printed[1], printed[0]);
}

}  // namespace
