// The identity keys of issue.txt: the identity file they build, what is wrong with bad ones
// (file:line), and the way back from a data directory that gives the same bytes again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/core/cp437.h"
#include "platform/core/data_scramble.h"
#include "platform/core/issue_identity.h"
#include "testing/files.h"
#include "testing/temp_dir.h"
#include "tools/formats/identity_file.h"
#include "tools/formats/issue_build.h"

using qt_test::TempDir;

namespace {

namespace fs = std::filesystem;
namespace identity = platform::identity;
using namespace nk96tools;
using Bytes = std::vector<uint8_t>;

using qt_test::readBytes;
using qt_test::readDataFile;
using qt_test::readDirectory;
using qt_test::writeText;
// The bytes are taken by value, so scrambling them in place leaves the caller's copy unscrambled
// for the later comparison with the unpacked file; parent folders are created first because each
// case starts from a removed folder.
void writeScrambled(const fs::path& p, Bytes b) {
    platform::scrambleBytes(b, platform::dataKey());
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
// Each copy gets its own "\n", so lines(3, "x") is "x\nx\nx\n" and n = 0 gives an empty string.
std::string lines(size_t n, const std::string& line) {
    std::string s;
    for (size_t k = 0; k < n; ++k) s += line + "\n";
    return s;
}

// An issue of a menu and a setup line (no pictures: the build warns and goes on) and the
// identity lines given.
void writeIssue(const fs::path& dir, const std::string& identityLines) {
    writeText(dir / "issue.txt",
              "menu = menu.txt\nsetup = device 7\n" + identityLines + "driver = builtin\n");
    writeText(dir / "menu.txt", "Start\n  Hallo -> hallo.txt\n");
    writeText(dir / "hallo.txt", "Hallo\n");
}

// Each test gets a fresh temporary folder with src and data below it; warnings collects the
// warnings of every build in a test.
class IdentityKeys : public ::testing::Test {
  protected:
    TempDir temp{"identity"};
    fs::path src = temp.path / "src", data = temp.path / "data";
    Warnings warnings;
};

TEST_F(IdentityKeys, BuildTheFileTheReaderReadsAndUnpackGivesThemBack) {
    std::string imprint =
        "Bitwerk - Das Heft für Bastler\n══════════\r\nAusgabe 3\nHerausgeber:\n"
        "Mareike Sonnenkamp\nZiegeleistraße 14\n48999 Torfmoor\n\n"
        "  Weitergeben erwünscht!  \nEnde";  // CR LF, blanks, no last line end
    // The window title has blanks around its value, which the build trims (see the check on
    // windowTitle).
    writeIssue(src,
               "root-title = Bitwerk 3 - Herbst 1997\nwindow-title =  Bitwerk · 3 \n"
               "imprint = texte/kasten.txt\nclosing-text = texte/schluss.txt\n");
    // The leading UTF-8 byte order mark must not reach the first imprint line.
    writeText(src / "texte" / "kasten.txt", "\xEF\xBB\xBF" + imprint);
    // 21 text lines, one empty line and one line of 72 signs, the widest the closing text allows:
    // 23 lines, indexes 0 to 22.
    std::string closing = lines(21, "      Bitwerk") + "\n" + std::string(72, '#') + "\n";
    writeText(src / "texte" / "schluss.txt", closing);
    buildIssue(src, data, {}, warnings);

    identity::IssueIdentity id;
    // An empty string from parse means the file was read without fault.
    ASSERT_EQ(identity::parse(readDataFile(data / "ident96.nkt"), id), "");
    using platform::cp437::text;
    EXPECT_EQ(id.rootTitle, "Bitwerk 3 - Herbst 1997");
    // text gives the code page 437 bytes the file holds; the root title is plain ASCII, so it is
    // compared as written.
    EXPECT_EQ(id.windowTitle, text("Bitwerk · 3"));  // issue.txt values lose their blanks
    ASSERT_TRUE(id.imprint);
    EXPECT_EQ((*id.imprint)[0], text("Bitwerk - Das Heft für Bastler"));
    // The CR LF line is still index 1, so CR LF counts as one line end and the CR does not reach
    // the stored line.
    EXPECT_EQ((*id.imprint)[1], std::string(10, '\xCD'));
    // Lines of a text file keep their blanks (index 8); only issue.txt values are trimmed.
    EXPECT_EQ((*id.imprint)[7], "");
    EXPECT_EQ((*id.imprint)[8], text("  Weitergeben erwünscht!  "));
    EXPECT_EQ((*id.imprint)[9], "Ende");
    ASSERT_TRUE(id.closingText);
    EXPECT_EQ((*id.closingText)[0], "      Bitwerk");
    EXPECT_EQ((*id.closingText)[21], "");
    EXPECT_EQ((*id.closingText)[22], std::string(72, '#'));

    // Back to sources and again to the same bytes; the keys and files are the ones above.
    Warnings unpackWarnings;
    // The unpack picks its own names for the text files, not texte/kasten.txt and
    // texte/schluss.txt.
    unpackIssue(data, temp.path / "back", false, unpackWarnings);
    std::string manifest;
    {
        Bytes b = readBytes(temp.path / "back" / "issue.txt");
        manifest.assign(b.begin(), b.end());
    }
    EXPECT_NE(manifest.find("root-title = Bitwerk 3 - Herbst 1997\n"), std::string::npos);
    EXPECT_NE(manifest.find("window-title = Bitwerk · 3\n"), std::string::npos);
    EXPECT_NE(manifest.find("imprint = impressum-kasten.txt\n"), std::string::npos);
    EXPECT_NE(manifest.find("closing-text = abspann.txt\n"), std::string::npos);
    // The unpacked imprint is UTF-8 with LF ends only, no byte order mark, and a line end after
    // the last line.
    Bytes kasten = readBytes(temp.path / "back" / "impressum-kasten.txt");
    EXPECT_EQ(std::string(kasten.begin(), kasten.end()),
              "Bitwerk - Das Heft für Bastler\n══════════\nAusgabe 3\nHerausgeber:\n"
              "Mareike Sonnenkamp\nZiegeleistraße 14\n48999 Torfmoor\n\n"
              "  Weitergeben erwünscht!  \nEnde\n");
    buildIssue(temp.path / "back", temp.path / "again", {}, warnings);
    // readDirectory covers every file, so the unpack must give back all bytes of the identity file
    // as well.
    EXPECT_EQ(readDirectory(data), readDirectory(temp.path / "again"));

    // Without the keys the next build takes the identity file away again.
    writeIssue(src, "");
    buildIssue(src, data, {}, warnings);
    // Building into the same data folder removes the identity file left by the earlier build.
    EXPECT_FALSE(fs::exists(data / "ident96.nkt"));
}

TEST_F(IdentityKeys, TextsOutsideTheReadersRulesFailWithFileAndLine) {
    struct Fault {
        const char* name;
        std::string identityLines;
        std::map<std::string, std::string> files;
        // Joined to the src path; the message must start with that path and ": ".
        std::string where;  // relative to the issue folder
        std::string says;
    };
    const std::string tenLines = lines(10, "x");
    const std::vector<Fault> faults = {
        {"a root title of 35",
         "root-title = " + std::string(35, 'T') + "\n",
         {},
         "issue.txt:3",
         "the root title has 35 characters, at most 34"},
        {"a sign without a code page 437 form",
         "window-title = 5 \xE2\x82\xAC\n",
         {},
         "issue.txt:3",
         "no code page 437 form"},
        {"an imprint of 9 lines",
         "imprint = k.txt\n",
         {{"k.txt", lines(9, "x")}},
         "issue.txt:3",
         "has 9 lines; the imprint has exactly 10"},
        {"an imprint of 11 lines",
         "imprint = k.txt\n",
         {{"k.txt", tenLines + "\n"}},
         "issue.txt:3",
         "has 11 lines"},
        {"a name too wide for the box",
         "imprint = k.txt\n",
         {{"k.txt", lines(4, "x") + std::string(32, 'n') + "\n" + lines(5, "x")}},
         "k.txt:5",
         "line 5 of the imprint has 32 characters, at most 31"},
        {"a smiley, byte 1",
         "imprint = k.txt\n",
         {{"k.txt", "\xE2\x98\xBA\n" + lines(9, "x")}},
         "k.txt:1",
         "is a control character in code page 437"},
        {"a tab in the closing text",
         "closing-text = s.txt\n",
         {{"s.txt", lines(3, "x") + "\tx\n" + lines(19, "x")}},
         "s.txt:4",
         "a tab"},
        {"a closing line of 73",
         "closing-text = s.txt\n",
         {{"s.txt", lines(22, "x") + std::string(73, '-') + "\n"}},
         "s.txt:23",
         "line 23 of the closing text has 73 characters, at most 72"},
        {"a missing text file",
         "closing-text = nicht-da.txt\n",
         {},
         "issue.txt:3",
         "'nicht-da.txt' is not there"},
        {"a finished file beside the keys",
         "identity-file = f.nkt\nroot-title = A\n",
         {{"f.nkt", ""}},
         "issue.txt:4",
         "give either 'identity-file' or the keys"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        // Without this, a text file of an earlier case would stay in src.
        fs::remove_all(src);
        writeIssue(src, f.identityLines);
        for (const auto& [name, content] : f.files) writeText(src / name, content);
        try {
            buildIssue(src, data, {}, warnings);
            ADD_FAILURE() << "built";
        } catch (const FormatError& e) {
            std::string message = e.what();
            // rfind with position 0 only matches at the start, so 0 means the message begins with
            // the path.
            EXPECT_EQ(message.rfind((src / f.where).string() + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(f.says), std::string::npos) << message;
        }
    }
}

// Identity files that the keys cannot give byte for byte stay plain files, and build back to
// the same data directory.
TEST_F(IdentityKeys, UnpackKeepsWhatTheKeysCannotGive) {
    // Every line, the last one too, ends in CR LF.
    auto fileOf = [](const std::vector<std::string>& l) {
        std::string s;
        for (const std::string& x : l) s += x + "\r\n";
        return Bytes(s.begin(), s.end());
    };
    struct Case {
        const char* name;
        Bytes file;
        bool readerTakesIt;
    };
    // The first three cases are identity files the reader accepts but that a build from keys would
    // write differently; the last is one the reader ignores.
    std::vector<std::string> reordered = {"[window-title]", "W", "[root-title]", "R"};
    const std::vector<Case> cases = {
        {"sections in another order", fileOf(reordered), true},
        {"a title with a leading blank", fileOf({"[root-title]", " R"}), true},
        {"an empty file", Bytes{}, true},
        {"a file the reader ignores", fileOf({"[imprint]", "nur eine Zeile"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(temp.path / "case");
        fs::path caseData = temp.path / "case" / "data", back = temp.path / "case" / "src";
        writeIssue(src, "");
        // A build without keys gives a complete data folder, and the identity file is then put
        // into it by hand.
        buildIssue(src, caseData, {}, warnings);
        writeScrambled(caseData / "ident96.nkt", c.file);
        Warnings w;
        unpackIssue(caseData, back, false, w);
        size_t kept = 0;
        // Each match adds true as 1, so exactly one such warning is expected.
        for (const std::string& x : w) kept += x.find("kept as a plain identity file") != x.npos;
        EXPECT_EQ(kept, 1u);
        // The kept file holds the unscrambled bytes of the case.
        EXPECT_EQ(readBytes(back / "ident96.nkt"), c.file);
        Warnings rebuildWarnings;
        buildIssue(back, temp.path / "case" / "again", {}, rebuildWarnings);
        EXPECT_EQ(readDirectory(caseData), readDirectory(temp.path / "case" / "again"));
        bool warned = false;
        for (const std::string& x : rebuildWarnings)
            warned |= x.find("the reader ignores this identity file") != std::string::npos;
        // The rebuild warns for exactly the file the reader ignores, and stays silent for the
        // others.
        EXPECT_EQ(warned, !c.readerTakesIt);
    }
}

}  // namespace
