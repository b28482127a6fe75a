#include "platform/dos/dos_directory.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/tests/dos_test_support.h"

namespace dos::test {
namespace {

TEST(Wildcards, MatchLikeDos) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    for (Case c : {Case{"*.*", "EDIT.EXE", true},
                   {"*.*", "README", true},
                   {"*.EXE", "edit.exe", true},
                   {"*.EXE", "EDIT.COM", false},
                   {"*", "README", true},
                   {"*", "EDIT.EXE", false},  // no extension in the pattern: none in the name
                   {"E?IT.EXE", "EDIT.EXE", true},
                   {"EDIT????.EX?", "EDIT.EX", true},  // "?" also matches the end
                   {"ED?.EXE", "EDIT.EXE", false},
                   {"E*T.EXE", "EXTRA.EXE", true},  // "*" takes the rest of its part
                   {"NK96_1*.NKT", "NK96_12.NKT", true},
                   {"NK96_1*.NKT", "NK96_2.NKT", false},
                   {"A.B.C", "a.b.c", true}}) {
        EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    }
}

class DirectoryTest : public DriveTest {
  protected:
    std::vector<std::string> list(std::string_view pattern, uint8_t attrs, uint16_t* error) {
        std::vector<std::string> names;
        Search s;
        DirEntry e;
        uint16_t r = findFirst(pattern, attrs, s, e);
        while (r == kOk) {
            names.push_back(e.name + ((e.attributes & kAttrDirectory) ? "/" : ":") +
                            std::to_string(e.size));
            r = findNext(s, e);
        }
        *error = names.empty() ? r : 0;
        return names;
    }
};

TEST_F(DirectoryTest, FindFirstAndNext) {
    put("dos/edit.exe", "12345");
    put("dos/Mem.EXE", "12");
    put("dos/readme.txt", "");
    put("dos/.hidden.exe", "");
    put("dos/a+b.exe", "");  // not a DOS name: listed under its alias
    fs::create_directories(drive_ / "dos/sub.exe");
    uint16_t err = 0;
    using V = std::vector<std::string>;
    EXPECT_EQ(list("C:\\DOS\\*.EXE", 0, &err), (V{"A_B~1.EXE:0", "edit.exe:5", "Mem.EXE:2"}));
    EXPECT_EQ(list("dos\\*.exe", kAttrDirectory | kAttrHidden, &err),
              (V{"A_B~1.EXE:0", "edit.exe:5", "HIDDEN~1.EXE:0", "Mem.EXE:2", "sub.exe/0"}));
    EXPECT_EQ(list("DOS\\*.*", kAttrDirectory, &err).size(), 7u);  // with "." and ".."
    EXPECT_TRUE(list("DOS\\*.BAT", 0, &err).empty());
    EXPECT_EQ(err, kErrNoMoreFiles);
    EXPECT_TRUE(list("NODIR\\*.*", 0, &err).empty());
    EXPECT_EQ(err, kErrPathNotFound);

    Search s;
    DirEntry e;
    ASSERT_EQ(findFirst("DOS\\EDIT.EXE", 0, s, e), kOk);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    EXPECT_EQ(e.date, (tm.tm_year + 1900 - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    EXPECT_EQ(e.attributes, kAttrArchive);
    EXPECT_EQ(findNext(s, e), kErrNoMoreFiles);
}

// Long host names show as 8.3 aliases, as DOS sees a mounted host folder: each alias is listed,
// opens the file it stands for, and is the same for the same names whatever order they came
// in; no two entries share a name.
TEST_F(DirectoryTest, LongNamesShowAsAliasesThatOpenTheirFiles) {
    struct Case {
        std::string host;
        std::string alias;
    };
    std::vector<Case> cases = {
        {"BOUNCE~1.TXT", "BOUNCE~1.TXT"},  // a real 8.3 name keeps it; aliases go round it
        {"Bounce Longer Name.txt", "BOUNCE~2.TXT"},
        {"bounce long name.txt", "BOUNCE~3.TXT"},
        {"archive.tar.gz", "ARCHIV~1.GZ"},  // the last dot starts the extension
        {"page.html", "PAGE~1.HTM"},
        {".profile", "PROFIL~1"},  // hidden, without its leading dot
        {"a+b [1].exe", "A_B_1_~1.EXE"},
        {"README.TXT", "README.TXT"},
        {"readme.txt", "README~1.TXT"},                // the same 8.3 name in other letters
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "__~1.TXT"},  // no code page 437 form
        {"notes.", "NOTES~1"},
    };
    for (int i = 0; i < 10; ++i)
        cases.push_back({"longfilename0" + std::to_string(i) + ".txt",
                         i < 9 ? "LONGFI~" + std::to_string(i + 1) + ".TXT" : "LONGF~10.TXT"});
    for (const Case& c : cases) put("long/" + c.host, c.host);
    fs::create_directories(drive_ / "long" / "Program Files");
    put("long/Program Files/inside.txt", "inside");

    uint16_t err = 0;
    std::vector<std::string> expected = {"PROGRA~1/0"};
    for (const Case& c : cases) expected.push_back(c.alias + ":" + std::to_string(c.host.size()));
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return upperCase(a) < upperCase(b);
    });
    expected.insert(expected.begin(), {"./0", "../0"});
    EXPECT_EQ(list("LONG\\*.*", kAttrDirectory | kAttrHidden, &err), expected);

    auto contentOf = [](const std::string& name) {
        Handle h = 0;
        if (uint16_t e = open(name, Access::Read, h)) return "error " + std::to_string(e);
        std::array<uint8_t, 64> buf{};
        size_t n = 0;
        EXPECT_EQ(read(h, buf, n), kOk);
        close(h);
        return std::string(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contentOf("LONG\\" + c.alias), c.host) << c.alias;
        EXPECT_EQ(contentOf("long\\" + dos::upperCase(c.alias)), c.host) << c.alias;
    }
    EXPECT_EQ(contentOf("LONG\\PROGRA~1\\INSIDE.TXT"), "inside");
    // Long names still open as they are, in any letter case.
    EXPECT_EQ(contentOf("long\\bounce long name.txt"), "bounce long name.txt");
    EXPECT_EQ(contentOf("LONG\\ARCHIVE.TAR.GZ"), "archive.tar.gz");
    EXPECT_EQ(contentOf("LONG\\BOUNCE~4.TXT"), "error 2");
    // Writing through the alias writes the long-named file.
    Handle h = 0;
    ASSERT_EQ(create("LONG\\ARCHIV~1.GZ", h), kOk);
    close(h);
    EXPECT_EQ(get("long/archive.tar.gz"), "");
    EXPECT_FALSE(has("long/ARCHIV~1.GZ"));

    // The same names made in the opposite order elsewhere get the same aliases.
    for (auto c = cases.rbegin(); c != cases.rend(); ++c) put("again/" + c->host, "");
    std::map<std::string, std::string> first, second;
    for (const FolderEntry& e : listFolder(drive_ / "long")) first[e.host.string()] = e.name;
    for (const FolderEntry& e : listFolder(drive_ / "again")) second[e.host.string()] = e.name;
    first.erase("Program Files");
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace dos::test
