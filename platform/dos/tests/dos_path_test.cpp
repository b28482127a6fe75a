/*
 * Tests how DOS names given to the installed system map to host files in the drive folder, and
 * which DOS error codes come back when they do not. The PathTest fixture puts three files on drive
 * C:, and its helper opens a name, then resolves it again to report the host path relative to the
 * drive or the open's error. The cases cover separators, letter case, dots, drive letters,
 * wildcards, code page 437 names, aliases for names without one, and symbolic links. The last test
 * calls parseName directly, with no file access, to check device and drive recognition.
 */
#include "platform/dos/dos_path.h"

#include "platform/dos/tests/dos_test_support.h"

namespace dos::test {
namespace {

// Each test gets fresh files under the drive folder set up by DriveTest.
class PathTest : public DriveTest {
  protected:
    PathTest() {
        put("data/nk96_12.nkt", "article");
        put("data/setup.nkm", "setup");
        put("readme.txt", "top");
    }
    // The file a name opens, relative to the drive, or "error N".
    std::string opens(std::string_view name) {
        Handle h = 0;
        // A failed open reports only its code, for example "error 2" for a missing file, so no
        // resolve is attempted.
        if (uint16_t e = open(name, Access::Read, h)) return "error " + std::to_string(e);
        // The open handle does not yield its host path, so the name is resolved a second time with
        // the same lookup rules.
        ResolvedName r = system_->resolve(name, NameUse::Lookup);
        // Closed before returning so a loop of cases leaves no handle open.
        close(h);
        // For a host path drive_/data/nk96_12.nkt this gives "data/nk96_12.nkt", with forward
        // slashes on any platform.
        return r.host.lexically_relative(drive_).generic_string();
    }
};

TEST_F(PathTest, NamesAreNormalisedMatchedWithoutCaseAndKeptInsideTheDrive) {
    struct Case {
        std::string name;
        const char* result;
    };
    const std::string absolute = (drive_ / "readme.txt").string();
    for (const Case& c : {
             Case{"DATA\\NK96_12.NKT", "data/nk96_12.nkt"},
             {"data/nk96_12.nkt", "data/nk96_12.nkt"},
             {"c:\\Data\\Nk96_12.nKt", "data/nk96_12.nkt"},
             {"C:data\\NK96_12.NKT", "data/nk96_12.nkt"},
             {"\\DATA\\\\.\\NK96_12.NKT", "data/nk96_12.nkt"},
             {"..\\..\\readme.txt", "readme.txt"},
             {"DATA\\..\\..\\..\\DATA\\SETUP.NKM", "data/setup.nkm"},
             {"README.TXT.", "readme.txt"},
             // An absolute host path is a name on drive C:, where it does not exist.
             {absolute, "error 3"},
             {"/readme.txt", "readme.txt"},
             {"..\\outside\\x", "error 3"},
             {"DATA\\MISSING.TXT", "error 2"},
             {"NODIR\\SETUP.NKM", "error 3"},
             {"README.TXT\\X", "error 3"},
             {"D:\\README.TXT", "error 3"},
             {"DATA\\NK96_*.NKT", "error 2"},
             {"DA?A\\SETUP.NKM", "error 3"},
             {"DATA\\A|B", "error 2"},
             {"DATA\\...\\SETUP.NKM", "error 3"},
             {"", "error 2"},
             {"DATA", "error 5"},  // a directory cannot be opened as a file
         }) {
        // The name is streamed into the failure message so a failing case can be told apart from
        // the others.
        EXPECT_EQ(opens(c.name), c.result) << c.name;
    }
}

// With two files that differ only in case, each exact spelling must reach its own file and not the
// first case-insensitive match.
TEST_F(PathTest, ExactCaseWinsOverOtherSpellings) {
    put("Mixed.Txt", "mixed");
    put("MIXED.TXT", "upper");
    Handle h = 0;
    std::array<uint8_t, 8> buf{};
    size_t n = 0;
    ASSERT_EQ(open("Mixed.Txt", Access::Read, h), kOk);
    ASSERT_EQ(read(h, buf, n), kOk);
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + n), "mixed");
    close(h);
    ASSERT_EQ(open("MIXED.TXT", Access::Read, h), kOk);
    ASSERT_EQ(read(h, buf, n), kOk);
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + n), "upper");
    close(h);
}

TEST_F(PathTest, HostNamesAreSeenInCodePage437AndOthersByTheirAliases) {
    put("für.txt", "umlaut");
    put("日本.txt", "no code page 437 form");
    EXPECT_EQ(opens("F\x81R.TXT"), "für.txt");
    EXPECT_EQ(opens("F\x9AR.TXT"), "für.txt");  // Ü is the capital of ü
    EXPECT_EQ(opens("FUR.TXT"), "error 2");
    // The file's name has no code page 437 form, so it is reachable only through this alias.
    EXPECT_EQ(opens("__~1.TXT"), "日本.txt");
    // A new name is created as written, converted to UTF-8.
    Handle h = 0;
    ASSERT_EQ(create("data\\Gr\x81\xE1"
                     ".Txt",
                     h),
              kOk);
    close(h);
    EXPECT_TRUE(has("data/Grüß.Txt"));
}

// The expected results: a link that points outside the drive gets error 5, and one inside opens
// under its own name.
TEST_F(PathTest, SymbolicLinksLeadingOutsideAreRefused) {
    writeFile(outside_ / "secret.txt", "secret");
    fs::create_directory_symlink(outside_, drive_ / "out");
    fs::create_symlink(outside_ / "secret.txt", drive_ / "secret.lnk");
    fs::create_symlink(outside_ / "new.txt", drive_ / "dangling");
    fs::create_symlink(drive_ / "readme.txt", drive_ / "inside.lnk");
    EXPECT_EQ(opens("OUT\\SECRET.TXT"), "error 5");
    EXPECT_EQ(opens("SECRET.LNK"), "error 5");
    EXPECT_EQ(opens("INSIDE.LNK"), "inside.lnk");
    Handle h = 0;
    EXPECT_EQ(create("DANGLING", h), kErrAccessDenied);
    EXPECT_EQ(create("OUT\\NEW.TXT", h), kErrAccessDenied);
    // The refused create through the dangling link must not leave its target behind.
    EXPECT_FALSE(fs::exists(outside_ / "new.txt"));
}

TEST(DosNames, DeviceNamesAndDriveAreRecognised) {
    struct Case {
        const char* name;
        Device device;
        uint16_t error;
    };
    for (Case c : {Case{"LPT1", Device::Printer, 0},
                   {"lpt1:", Device::Printer, 0},
                   {"Prn.txt", Device::Printer, 0},
                   {"DATA\\LPT1", Device::Printer, 0},
                   {"c:nul", Device::Null, 0},
                   {"CON", Device::Other, 0},
                   {"LPT1X", Device::None, 0},
                   {"X:LPT1", Device::None, kErrPathNotFound},
                   {"1:\\A", Device::None, kErrPathNotFound}}) {
        ParsedName p = parseName(c.name, NameUse::Lookup);
        EXPECT_EQ(p.device, c.device) << c.name;
        EXPECT_EQ(p.error, c.error) << c.name;
    }
    // A wildcard is a path error when creating but is accepted as a search pattern.
    EXPECT_EQ(parseName("A*B", NameUse::Create).error, kErrPathNotFound);
    EXPECT_EQ(parseName("A*B", NameUse::Search).error, kOk);
}

}  // namespace
}  // namespace dos::test
