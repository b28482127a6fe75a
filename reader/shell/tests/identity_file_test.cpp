// The identity file read on its own, over the DOS layer of a drive folder: which texts it
// replaces, what a bad file changes (nothing) and how it is reported (once, on standard error).
#include "reader/shell/identity_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/issue_identity.h"
#include "reader/shell/shell_state.h"
#include "reader/shell/tests/shell_bench.h"
#include "testing/test_pc.h"

namespace nk96::shell {
namespace {

using namespace test;
namespace identity = platform::identity;

// Keeps the window title and the lines for standard error that the program hands over.
class HostSideRuntime : public qt_test::CaptureRuntime {
  public:
    // Each title is kept as the program hands it over, in code page 437; an empty list after a run
    // means the reader never set a window title.
    void windowTitle(std::string_view cp437) override { titles.emplace_back(cp437); }
    // The bad-file cases expect exactly one line here per run, so a report that is repeated or
    // split over several calls fails them.
    void standardError(std::string_view cp437) override { errors.emplace_back(cp437); }
    std::vector<std::string> titles, errors;
};

// Each test gets its own drive folder and a PC whose drive C is that folder; the members are built
// in declaration order, so the drive and the runtime exist before the PC that uses them.
class IdentityFileTest : public ::testing::Test {
  protected:
    Drive drive;
    HostSideRuntime runtime;
    platform::Pc pc{runtime, onDrive(drive.root)};

    static platform::PcOptions onDrive(const fs::path& root) {
        platform::PcOptions o;
        o.driveC = root;
        return o;
    }

    // The shell texts are process-wide globals, so they are reset before and after each test;
    // otherwise a replaced title would carry over into the next test's comparison with the
    // built-in texts.
    void SetUp() override { ResetShellState(); }
    void TearDown() override { ResetShellState(); }

    // Every optional text is filled and differs from the built-in one, so each replaced field can
    // be told apart from its default.
    static identity::IssueIdentity ownTexts() {
        identity::IssueIdentity id;
        id.rootTitle = platform::cp437::text("Quelltakt 97 - Mai 1997");
        id.windowTitle = platform::cp437::text("Quelltakt 97 · Mai");
        id.imprint.emplace();
        for (size_t k = 0; k < 10; ++k) (*id.imprint)[k] = "Impressum " + std::to_string(k);
        id.closingText.emplace();
        for (size_t k = 0; k < 23; ++k) (*id.closingText)[k] = "  Abspann " + std::to_string(k);
        return id;
    }
    // True only if all three texts still equal their built-in values; used to show that a rejected
    // file changed none of them.
    static bool builtinTexts() {
        return RootTitle == BuiltinRootTitle() && ImprintLines == BuiltinImprint() &&
               ClosingLines == BuiltinClosingText();
    }
};

TEST_F(IdentityFileTest, WithoutAFileTheBuiltInTextsStayAndNothingIsSaid) {
    ReadIdentityFile();
    EXPECT_TRUE(builtinTexts());
    EXPECT_TRUE(runtime.titles.empty());
    EXPECT_TRUE(runtime.errors.empty());
}

TEST_F(IdentityFileTest, TheFileReplacesEachTextItGives) {
    identity::IssueIdentity own = ownTexts();
    drive.putScrambled(identity::kFileName, identity::encode(own));
    // The scratch file is not touched: the file is unscrambled in memory.
    drive.put("Zwischli.dat", Bytes{1, 2, 3});
    ReadIdentityFile();
    EXPECT_EQ(RootTitle.str(), *own.rootTitle);
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(ImprintLines[k].str(), (*own.imprint)[k]);
    for (size_t k = 0; k < 23; ++k) EXPECT_EQ(ClosingLines[k].str(), (*own.closingText)[k]);
    // Exactly one title, and it is the file's own.
    EXPECT_EQ(runtime.titles, std::vector<std::string>{*own.windowTitle});
    EXPECT_TRUE(runtime.errors.empty());
    EXPECT_EQ(drive.get("Zwischli.dat"), (Bytes{1, 2, 3}));

    // A file with the closing text alone leaves the other texts and the window title alone.
    ResetShellState();
    runtime.titles.clear();
    identity::IssueIdentity closingOnly;
    closingOnly.closingText = own.closingText;
    drive.putScrambled(identity::kFileName, identity::encode(closingOnly));
    ReadIdentityFile();
    EXPECT_EQ(RootTitle, BuiltinRootTitle());
    EXPECT_EQ(ImprintLines, BuiltinImprint());
    EXPECT_EQ(ClosingLines[22].str(), (*own.closingText)[22]);
    EXPECT_TRUE(runtime.titles.empty());
}

TEST_F(IdentityFileTest, ABadFileIsReportedOnceAndChangesNothing) {
    struct Case {
        std::string what;
        std::function<void()> prepare;
        std::string report;
    };
    // Scrambles well-formed bytes, so only the text's content can make it fail.
    auto scrambledText = [&](const std::string& plain) {
        drive.putScrambled(identity::kFileName, Bytes(plain.begin(), plain.end()));
    };
    const std::vector<Case> cases = {
        {"a root title too long",
         [&] {
             // 35 T's is one over the 34-character limit; the title is the file's fourth line,
             // after the section header, the window title and the second header.
             scrambledText("[window-title]\r\nW\r\n[root-title]\r\n" + std::string(35, 'T') +
                           "\r\n");
         },
         "line 4: the root title has 35 characters, at most 34"},
        {"a file that was not scrambled",
         [&] { drive.put(identity::kFileName, identity::encode(ownTexts())); }, "line 1: "},
        {"a file of 4097 bytes", [&] { drive.put(identity::kFileName, Bytes(4097, ' ')); },
         "has 4097 bytes, at most 4096"},
        {"a folder of the file's name",
         [&] { fs::create_directories(drive.data(identity::kFileName)); },
         "cannot be read (DOS error 5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes a file or a folder left by the previous case, so that each case prepares from an
        // empty slot.
        fs::remove_all(drive.data(identity::kFileName));
        runtime.errors.clear();
        c.prepare();
        ReadIdentityFile();
        EXPECT_TRUE(builtinTexts());
        EXPECT_TRUE(runtime.titles.empty());
        // ASSERT rather than EXPECT, so errors[0] is only read when there is exactly one line.
        ASSERT_EQ(runtime.errors.size(), 1u);
        const std::string& line = runtime.errors[0];
        // rfind with position 0 only matches at the start, so this is a prefix test for the
        // program name and the file path.
        EXPECT_EQ(line.rfind("nk96: data\\ident96.nkt: ", 0), 0u) << line;
        EXPECT_NE(line.find(c.report), std::string::npos) << line;
        EXPECT_NE(line.find("the built-in texts stay"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace nk96::shell
