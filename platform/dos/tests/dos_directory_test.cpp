#include "platform/dos/dos_directory.h"

#include <ctime>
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
    put("dos/a+b.exe", "");  // not a DOS name: never listed
    fs::create_directories(drive_ / "dos/sub.exe");
    uint16_t err = 0;
    using V = std::vector<std::string>;
    EXPECT_EQ(list("C:\\DOS\\*.EXE", 0, &err), (V{"edit.exe:5", "Mem.EXE:2"}));
    EXPECT_EQ(list("dos\\*.exe", kAttrDirectory | kAttrHidden, &err),
              (V{".hidden.exe:0", "edit.exe:5", "Mem.EXE:2", "sub.exe/0"}));
    EXPECT_EQ(list("DOS\\*.*", kAttrDirectory, &err).size(), 6u);  // with "." and ".."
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

}  // namespace
}  // namespace dos::test
