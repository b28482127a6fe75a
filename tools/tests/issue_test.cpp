// The sample issue as a whole, the way back from a data directory, and what nk96-issue says
// about broken sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "platform/core/cp437.h"
#include "platform/core/data_scramble.h"
#include "platform/core/issue_identity.h"
#include "testing/files.h"
#include "testing/temp_dir.h"
#include "tools/artgen/art_pictures.h"
#include "tools/formats/issue_build.h"
#include "tools/formats/menu_source.h"
#include "tools/formats/picture.h"

using qt_test::TempDir;

namespace {

namespace fs = std::filesystem;
using namespace nk96tools;
using Bytes = std::vector<uint8_t>;

using qt_test::readBytes;
using qt_test::readDataFile;
using qt_test::readDirectory;
using qt_test::writeText;

// Runs a shell command; its output and standard error, and its exit status (-1 when a signal
// ended it, as an uncaught exception does).
std::string runCommand(const std::string& commandLine, int& status) {
    std::string command = commandLine + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 256> buf{};
    while (p && fgets(buf.data(), buf.size(), p)) out += buf.data();
    int rc = p ? pclose(p) : -1;
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}
std::string runTool(const std::string& args, int& status) {
    return runCommand(std::string(NK96_ISSUE_TOOL) + " " + args, status);
}
std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

fs::path sampleSources() {
    const char* source = std::getenv("QT_SOURCE_DIR");
    return fs::path(source ? source : NK96_SOURCE_DIR) / "issue";
}

// The sample issue as anyone builds it: `nk96-issue build issue DEST`, nothing else. Each test
// process builds it into its own folder, so no test depends on a build output or on another
// test; a fault shows as a failed test (a fault in SetUpTestSuite would only mark it skipped).
class SampleIssue : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!dir_) {
            dir_ = std::make_unique<TempDir>("sample_issue");
            buildOutput_ =
                runTool("build " + sampleSources().string() + " " + data().string(), buildStatus_);
        }
        ASSERT_EQ(buildStatus_, 0) << buildOutput_;
    }
    static void TearDownTestSuite() { dir_.reset(); }
    static fs::path root() { return dir_->path; }
    static fs::path data() { return dir_->path / "data"; }
    static inline std::unique_ptr<TempDir> dir_;
    static inline std::string buildOutput_;
    static inline int buildStatus_ = -1;
};

TEST_F(SampleIssue, BuildsACompleteDataDirectory) {
    EXPECT_EQ(buildOutput_, "");  // no warning either
    fs::path data = this->data();
    std::vector<MenuRecord> menu = decodeMenuFile(readBytes(data / "nk96menu.___"), "menu");
    std::set<unsigned> articles;
    size_t roots = 0, longestList = 0;
    int deepest = 0;
    for (size_t i = 1; i < menu.size(); ++i) {
        roots += menu[i].level == 1;
        deepest = std::max<int>(deepest, menu[i].level);
        if (menu[i].article) articles.insert(menu[i].article);
        // Length of the list that starts here (entries of the same level under one parent).
        if (i == 1 || menu[i - 1].level < menu[i].level) {
            size_t n = 0;
            for (size_t k = i; k < menu.size() && menu[k].level >= menu[i].level; ++k)
                n += menu[k].level == menu[i].level;
            longestList = std::max(longestList, n);
        }
    }
    EXPECT_EQ(roots, 4u);
    EXPECT_GE(longestList, 12u);
    EXPECT_EQ(deepest, 4);
    EXPECT_GE(articles.size(), 15u);

    size_t longest = 0;
    for (unsigned n : articles) {
        fs::path f = data / ("NK96_" + std::to_string(n) + ".NKT");
        ASSERT_TRUE(fs::exists(f)) << f;
        std::string text = [&] {
            Bytes b = readDataFile(f);
            return std::string(b.begin(), b.end());
        }();
        size_t eoc = text.find("EOC\r\n");
        ASSERT_NE(eoc, std::string::npos) << n;
        EXPECT_GT(eoc, 0u) << "article " << n << " has no colour markup";
        size_t lines = 0;
        for (size_t at = eoc + 5; at < text.size(); at = text.find("\r\n", at) + 2) ++lines;
        longest = std::max(longest, lines);
    }
    EXPECT_GE(longest, 300u);

    EXPECT_EQ(readBytes(data / "setup.nkm"),
              (Bytes{5, 0, 220, 0, 5, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
    IndexedImage main = decodePcx16(readDataFile(data / "main96.nkg"), "main");
    EXPECT_EQ(main.width, 640);
    EXPECT_EQ(main.height, 801);
    IndexedImage title = decodePcx256(readDataFile(data / "intro96.nkg"), "title");
    EXPECT_EQ(title.height, 480);
    Bytes module = readDataFile(data / "gedudel1.nkm");
    ASSERT_GT(module.size(), 1084u);
    EXPECT_EQ(std::string(module.begin() + 1080, module.begin() + 1084), "M.K.");
    EXPECT_TRUE(fs::exists(data / "NK.NKG"));
}

TEST_F(SampleIssue, MainPictureKeepsTheWindowGeometry) {
    IndexedImage main = decodePcx16(readDataFile(data() / "main96.nkg"), "main");
    // The title field the viewer writes on and refills with colour 13.
    for (int y = 454; y <= 467; ++y)
        for (int x = 25; x <= 614; ++x) ASSERT_EQ(main.at(x, y), 13) << x << "," << y;
    // Row 481 is copied down the window while it slides: black text band, sides as drawn by
    // the instant opening (white, grey, dark grey), black status column.
    const int sides[] = {15, 15, 15, 7, 7, 7, 7, 8, 8, 8};
    for (int x = 0; x < 640; ++x) {
        int expected = 0;
        if (x >= 62 && x <= 71) expected = sides[x - 62];
        if (x >= 624 && x <= 633) expected = sides[x - 624];
        ASSERT_EQ(main.at(x, 481), expected) << x;
    }
    // The five mouse fields show something to click; the rows between them do not.
    for (int field : {510, 571, 631, 691, 755}) {
        std::set<int> colours;
        for (int x = 0; x < 60; ++x) colours.insert(main.at(x, field));
        EXPECT_GE(colours.size(), 3u) << "row " << field;
    }
    EXPECT_EQ(main.palette[0], (Rgb{0, 0, 0}));
}

TEST_F(SampleIssue, UnpackThenBuildGivesTheSameBytes) {
    fs::path src = root() / "src", again = root() / "again";
    int status = -1;
    std::string out = runTool("unpack " + data().string() + " " + src.string(), status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "");
    EXPECT_TRUE(fs::exists(src / "menu.txt"));
    EXPECT_TRUE(fs::exists(src / "hauptbild.png"));
    out = runTool("build " + src.string() + " " + again.string(), status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(readDirectory(data()), readDirectory(again));
    // Refuses to write into sources that are there already.
    runTool("unpack " + data().string() + " " + src.string(), status);
    EXPECT_EQ(status, 1);
}

// Colour 10 is the mouse cursor's: the picture leaves it to the cursor, and its palette value
// stands out on the surfaces the cursor crosses (contrast ratios as for text on a screen).
TEST_F(SampleIssue, TheCursorColourStandsOutOnEverySurface) {
    IndexedImage main = decodePcx16(readDataFile(data() / "main96.nkg"), "main");
    for (int y = 0; y < main.height; ++y)
        for (int x = 0; x < main.width; ++x) ASSERT_NE(main.at(x, y), 10) << x << "," << y;
    auto luminance = [&](int colour) {
        double sum = 0;
        const double weights[3] = {0.2126, 0.7152, 0.0722};
        const Rgb& c = main.palette[static_cast<size_t>(colour)];
        const uint8_t channels[3] = {c.r, c.g, c.b};
        for (int k = 0; k < 3; ++k) {
            double v = channels[k] / 255.0;
            v = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            sum += weights[k] * v;
        }
        return sum;
    };
    auto contrast = [&](int a, int b) {
        double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    // Panel backgrounds and sockets, black, the button band's left half, frame shadows.
    for (int surface : {0, 1, 5, 8, 9, 11}) EXPECT_GE(contrast(10, surface), 4.5) << surface;
    EXPECT_GE(contrast(10, 4), 2.5);  // the band's right half
    EXPECT_GE(contrast(10, 7), 1.5);  // the grey frames, where the hue tells them apart
}

// The imprint box, the closing text and the Impressum article name one editorial office.
TEST_F(SampleIssue, ImprintClosingTextAndImpressumNameOneOffice) {
    platform::identity::IssueIdentity id;
    ASSERT_EQ(platform::identity::parse(readDataFile(data() / "ident96.nkt"), id), "");
    ASSERT_TRUE(id.imprint && id.closingText && id.rootTitle && id.windowTitle);
    std::string article;
    {
        Bytes b = readBytes(sampleSources() / "artikel" / "impressum.txt");
        article = platform::cp437::text(std::string(b.begin(), b.end()));
    }
    auto trimmed = [](std::string s) {
        s.erase(0, s.find_first_not_of(' '));
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    };
    // Editor, street and town of the imprint (lines 5..7), the contact of the closing text
    // (lines 17..19, "c/o" and the same three), and both in the article.
    const auto& imprint = *id.imprint;
    const auto& closing = *id.closingText;
    EXPECT_EQ(trimmed(closing[16]), "c/o " + imprint[4]);
    EXPECT_EQ(trimmed(closing[17]), imprint[5]);
    EXPECT_EQ(trimmed(closing[18]), imprint[6]);
    for (size_t k = 4; k <= 6; ++k)
        EXPECT_NE(article.find(imprint[k]), std::string::npos)
            << platform::cp437::toUtf8(imprint[k]) << " is not in the Impressum";
    EXPECT_NE(article.find("c/o " + imprint[4]), std::string::npos);
    std::string mail = trimmed(closing[19]).substr(std::string("Email:  ").size());
    EXPECT_NE(article.find(mail), std::string::npos) << mail;
}

// The pictures drawn as PNG files by nk96-artgen and named in issue.txt, found with --assets,
// give the same data files as "builtin"; without a drawing program "builtin" is refused.
TEST_F(SampleIssue, BuiltinPicturesConvertAsTheirPngFiles) {
    fs::path src = root() / "png-src", art = root() / "art", withPng = root() / "with-png";
    fs::copy(sampleSources(), src, fs::copy_options::recursive);
    std::string manifest;
    {
        Bytes b = readBytes(src / "issue.txt");
        manifest.assign(b.begin(), b.end());
    }
    for (auto [key, file] :
         {std::pair{"main-picture", "main.png"}, {"title-picture", "title.png"}}) {
        size_t at = manifest.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        size_t value = manifest.find("builtin", at);
        ASSERT_EQ(manifest.find('\n', at), value + 7) << key << " is not builtin";
        manifest.replace(value, 7, file);
    }
    writeText(src / "issue.txt", manifest);
    fs::create_directories(art);
    writePng((art / "main.png").string(), nk96art::renderMainPicture());
    writePng((art / "title.png").string(), nk96art::renderTitlePicture());
    int status = -1;
    std::string out = runTool(
        "build " + src.string() + " " + withPng.string() + " --assets " + art.string(), status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(readDirectory(data()), readDirectory(withPng));

    Warnings w;
    try {
        buildIssue(sampleSources(), root() / "none", {}, w);
        ADD_FAILURE() << "builtin pictures built without a program that draws them";
    } catch (const FormatError& e) {
        std::string message = e.what();
        EXPECT_EQ(message.rfind((sampleSources() / "issue.txt:").string(), 0), 0u) << message;
        EXPECT_NE(message.find(": builtin: "), std::string::npos) << message;
    }
}

TEST(UnpackIssue, KeepsWhatTheSourceFormsCannotHold) {
    TempDir temp("unpack_foreign");
    fs::path root = temp.path;
    fs::create_directories(root / "data");
    auto put = [&](const std::string& name, Bytes b, bool scramble) {
        if (scramble) platform::scrambleBytes(b, platform::dataKey());
        std::ofstream(root / "data" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    };
    auto bytes = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    // A menu whose name bytes hold garbage past the length, an article with odd markup,
    // a short setup file plus extra bytes, and a picture that is not a PCX file.
    Bytes menu(3 * 24, 0);
    menu[24] = 1;
    menu[25] = 1;
    menu[26] = 'A';
    menu[27] = 'Z';  // past the length
    menu[48] = 2;
    menu[49] = 1;
    menu[50] = 'B';
    menu[70] = 9;
    put("NK96MENU.___", menu, false);
    put("nk96_9.nkt", bytes("0005/1/5\r\nEOC\r\nabc\r\n"), true);
    put("NK96_12.NKT", bytes("1/1/5\r\nEOC\r\nxyz\r\n"), true);
    put("setup.nkm", Bytes(20, 1), false);
    put("main96.nkg", bytes("not a picture"), true);
    put("Zwischli.dat", bytes("scratch"), false);
    Warnings w;
    unpackIssue(root / "data", root / "src", false, w);
    EXPECT_FALSE(w.empty());
    buildIssue(root / "src", root / "again", {}, w);
    std::map<std::string, Bytes> original, rebuilt;
    for (auto& [name, b] : readDirectory(root / "data")) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(c));
        if (lower != "zwischli.dat") original[lower] = b;
    }
    for (auto& [name, b] : readDirectory(root / "again")) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(c));
        rebuilt[lower] = b;
    }
    // The one addition: the reader does not start without a driver, so the sources name the
    // builtin one (and say so).
    EXPECT_EQ(rebuilt.erase("nk.nkg"), 1u);
    EXPECT_NE(
        std::find_if(w.begin(), w.end(),
                     [](const std::string& s) { return s.find("no NK.NKG") != std::string::npos; }),
        w.end());
    EXPECT_EQ(original, rebuilt);
}

// A small issue that builds, and one fault at a time put into it.
struct Fault {
    const char* name;
    const char* file;     // the source file that gets the fault
    std::string content;  // its new content ("" for the PNG case)
    const char* where;    // expected start of the message
    const char* says;
};

const std::string kSmallManifest =
    "menu = menu.txt\nmain-picture = main.png\ntitle-picture = title.png\n"
    "driver = builtin\nmusic 1 = builtin\nsetup = device 5, music 1\n";

void writeSmallIssue(const fs::path& dir) {
    writeText(dir / "issue.txt", kSmallManifest);
    writeText(dir / "menu.txt", "Start\n  Hallo -> hallo.txt\n  Mehr\n    Tiefer -> hallo.txt\n");
    writeText(dir / "hallo.txt", "{gelb}Hallo{/} Welt\n");
    IndexedImage img;
    img.width = 640;
    img.height = 801;
    img.pixels.assign(640 * 801, 0);
    img.palette.resize(16);
    for (int i = 0; i < 16; ++i) img.pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    writePng((dir / "main.png").string(), img);
    img.height = 480;
    img.pixels.resize(640 * 480);
    img.palette.resize(256);
    writePng((dir / "title.png").string(), img);
}

TEST(IssueTool, BrokenSourcesFailWithFileLineAndStatusOne) {
    TempDir temp("issue_faults");
    fs::path root = temp.path;
    writeSmallIssue(root / "good");
    int status = -1;
    std::string out = runTool((root / "good").string() + " " + (root / "out").string(), status);
    ASSERT_EQ(status, 1) << "no command given: " << out;
    out = runTool("build " + (root / "good").string() + " " + (root / "out").string(), status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "");

    writeText(root / "outside.txt", "nicht aus den Quellen\n");
    const std::string& manifest = kSmallManifest;
    std::string noDriver = manifest;
    noDriver.erase(noDriver.find("driver = builtin\n"), 17);
    Fault faults[] = {
        // Sources come only from below the folder of the file that names them.
        {"absolute path", "issue.txt", manifest + "article 5 = " + (root / "outside.txt").string(),
         "issue.txt:7: ", "leaves the sources"},
        {"path out of the sources", "issue.txt", manifest + "article 5 = ../outside.txt\n",
         "issue.txt:7: ", "leaves the sources"},
        {"menu path out of the sources", "menu.txt", "Start\n  Hallo -> ../outside.txt\n",
         "menu.txt:2: ", "leaves the sources"},
        {"picture by absolute path", "issue.txt",
         "menu = menu.txt\nmain-picture = " + (root / "good" / "main.png").string() + "\n" +
             manifest.substr(manifest.find("title-picture")),
         "issue.txt:2: ", "leaves the sources"},
        // The reader does not start without its driver.
        {"no driver", "issue.txt", noDriver, "issue.txt: ", "no 'driver = ...' line"},
        {"name too long", "menu.txt", "Start\n  Ein Name mit 21 Zeichen -> hallo.txt\n",
         "menu.txt:2: ", "at most 20"},
        {"skipped level", "menu.txt", "Start\n  Mehr\n      Tiefer -> hallo.txt\n",
         "menu.txt:3: ", "skipped level"},
        {"line of 66", "hallo.txt", "gut\n" + std::string(66, '=') + "\n",
         "hallo.txt:2: ", "66 characters"},
        {"unknown tag", "hallo.txt", "a\nb\n{pink}c{/}\n", "hallo.txt:3: ", "unknown tag {pink}"},
        {"not in code page 437", "hallo.txt", "Preis: 5 \xE2\x82\xAC\n",
         "hallo.txt:1: ", "no code page 437 form"},
        {"17 colours", "main.png", "", "issue.txt:2: main.png: ", "17 colours"},
    };
    for (const Fault& f : faults) {
        fs::path dir = root / "case";
        fs::remove_all(dir);
        fs::copy(root / "good", dir);
        if (std::string(f.file) == "main.png") {
            IndexedImage img;
            img.width = 640;
            img.height = 801;
            img.pixels.assign(640 * 801, 0);
            img.palette.resize(17);
            for (int i = 0; i < 17; ++i)
                img.pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
            writePng((dir / "main.png").string(), img);
        } else {
            writeText(dir / f.file, f.content);
        }
        out = runTool("build " + dir.string() + " " + (root / "out").string(), status);
        EXPECT_EQ(status, 1) << f.name << ": " << out;
        std::string expectedStart = (dir / f.where).string();
        EXPECT_EQ(out.rfind(expectedStart, 0), 0u) << f.name << ": " << out;
        EXPECT_NE(out.find(f.says), std::string::npos) << f.name << ": " << out;
    }
}

// Every file of a folder, by path below it: what a run must leave alone.
std::map<std::string, Bytes> tree(const fs::path& dir) {
    std::map<std::string, Bytes> out;
    if (!fs::exists(dir)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out[fs::relative(e.path(), dir).string() + (e.is_directory() ? "/" : "")] =
            e.is_directory() ? Bytes{} : readBytes(e.path());
    return out;
}

// What lies beside a folder: a run must leave no half-made folder there.
std::set<std::string> beside(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.parent_path()))
        names.insert(e.path().filename().string());
    return names;
}

TEST(IssueTool, RefusesSourceAndDataFoldersThatOverlap) {
    TempDir temp("issue_overlap");
    fs::path root = temp.path;
    writeSmallIssue(root / "src");
    // A finished article among the sources, under a name the reader gives its data files.
    writeText(root / "src" / "nk96_9.nkt", "0/0/5\r\nEOC\r\nalt\r\n");
    writeText(root / "src" / "issue.txt", kSmallManifest + "article 5 = nk96_9.nkt\n");
    fs::create_directories(root / "data" / "quellen");
    writeSmallIssue(root / "data" / "quellen");
    struct Case {
        const char* name;
        fs::path source, dest;
        const char* says;
    };
    for (const Case& c : {
             Case{"the same folder", root / "src", root / "src", "is the source folder itself"},
             Case{"issue.txt named", root / "src" / "issue.txt", root / "src/.", "itself"},
             Case{"data in the sources", root / "src", root / "src" / "data", "lies in the source"},
             Case{"sources in the data", root / "data" / "quellen", root / "data", "holds the"},
         }) {
        auto before = tree(root);
        int status = -1;
        std::string out = runTool("build " + quoted(c.source) + " " + quoted(c.dest), status);
        EXPECT_EQ(status, 1) << c.name << ": " << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.name << ": " << out;
        EXPECT_TRUE(tree(root) == before) << c.name << ": the sources changed";
    }
    // Unpacking a data folder into itself, or into a folder around it, is refused the same way.
    int status = -1;
    std::string out = runTool("build " + quoted(root / "src") + " " + quoted(root / "out"), status);
    ASSERT_EQ(status, 0) << out;
    auto before = tree(root);
    out =
        runTool("unpack " + quoted(root / "out") + " " + quoted(root / "out") + " --force", status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("is the data folder itself"), std::string::npos) << out;
    out = runTool("unpack " + quoted(root / "out") + " " + quoted(root) + " --force", status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(tree(root) == before);
}

// A full disk is a file size limit here: the tool's writes fail with "File too large" (the
// signal that would end it is ignored, as a shell's trap passes it on).
std::string runToolWithSizeLimit(const std::string& args, int blocks, int& status) {
    return runCommand("trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; exec " +
                          std::string(NK96_ISSUE_TOOL) + " " + args,
                      status);
}

TEST(IssueTool, AFailedRunLeavesTheFolderAsItWas) {
    TempDir temp("issue_failed_run");
    fs::path root = temp.path, src = root / "src", data = root / "data";
    writeSmallIssue(src);
    int status = -1;
    std::string out = runTool("build " + quoted(src) + " " + quoted(data), status);
    ASSERT_EQ(status, 0) << out;
    writeText(data / "Zwischli.dat", "the reader's scratch file");
    writeText(data / "NK96_7.NKT", "an article of an earlier build");
    auto before = tree(data);
    auto around = beside(data);

    // The build fails half way: nothing of it reaches the data folder, and the message names
    // the file and the reason.
    writeText(src / "hallo.txt", "{gelb}Neu{/}\n");
    out = runToolWithSizeLimit("build " + quoted(src) + " " + quoted(data), 1, status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find((data / "gedudel1.nkm").string() + ": cannot write (File too large)"),
              std::string::npos)
        << out;
    EXPECT_TRUE(tree(data) == before);
    EXPECT_EQ(beside(data), around);

    // Built in full, it replaces the issue files and keeps the others.
    out = runTool("build " + quoted(src) + " " + quoted(data), status);
    ASSERT_EQ(status, 0) << out;
    auto after = tree(data);
    EXPECT_EQ(after["Zwischli.dat"], before["Zwischli.dat"]);
    EXPECT_EQ(after.count("NK96_7.NKT"), 0u);
    EXPECT_NE(after["NK96_1.NKT"], before["NK96_1.NKT"]);
    EXPECT_EQ(beside(data), around);

    // Unpacking bad data (no menu file, after an article was written) leaves no folder, and
    // leaves a folder that is there as it was.
    fs::path bad = root / "bad", sources = root / "sources";
    fs::create_directories(bad);
    fs::copy_file(data / "NK96_1.NKT", bad / "NK96_1.NKT");
    out = runTool("unpack " + quoted(bad) + " " + quoted(sources), status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("no menu file"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(sources));
    writeText(sources / "notiz.txt", "mine");
    out = runTool("unpack " + quoted(bad) + " " + quoted(sources) + " --force", status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(tree(sources) ==
                (std::map<std::string, Bytes>{{"notiz.txt", Bytes{'m', 'i', 'n', 'e'}}}));
    auto aroundSources = beside(sources);
    // With a good data folder it writes into it and keeps what was there.
    out = runTool("unpack " + quoted(data) + " " + quoted(sources) + " --force", status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(fs::exists(sources / "notiz.txt"));
    EXPECT_TRUE(fs::exists(sources / "issue.txt"));
    EXPECT_EQ(beside(sources), aroundSources);
}

// Every tool names a path it cannot use and the reason, with status 1; none ends with an
// uncaught exception.
TEST(Tools, BadPathsGiveTheNameTheReasonAndStatusOne) {
    TempDir temp("tool_bad_paths");
    fs::path root = temp.path;
    fs::create_directories(root / "folder");
    writeSmallIssue(root / "src");
    fs::create_directories(root / "dir-manifest" / "issue.txt");
    writeText(root / "file", "x");
    std::string scramble = NK96_SCRAMBLE_TOOL, setup = NK96_SETUP_TOOL, issue = NK96_ISSUE_TOOL;
    struct Case {
        std::string command;
        std::string path;  // named in the message
        const char* reason;
    };
    std::string folder = (root / "folder").string(), missing = (root / "missing").string();
    for (const Case& c : {
             Case{scramble + " " + folder + " " + (root / "out").string(), folder,
                  "Is a directory"},
             Case{scramble + " " + missing + " " + (root / "out").string(), missing,
                  "No such file or directory"},
             Case{scramble + " " + (root / "file").string() + " " + folder, folder,
                  "Is a directory"},
             Case{scramble + " " + (root / "file").string() + " " + missing + "/out",
                  missing + "/out", "No such file or directory"},
             Case{setup + " --show " + folder, folder, "Is a directory"},
             Case{setup + " --irq 7 " + folder, folder, "Is a directory"},
             Case{setup + " --irq 7 " + missing + "/setup.nkm", missing + "/setup.nkm",
                  "No such file or directory"},
             Case{issue + " build " + (root / "dir-manifest").string() + " " +
                      (root / "d1").string(),
                  (root / "dir-manifest" / "issue.txt").string(), "Is a directory"},
             Case{issue + " build " + missing + " " + (root / "d2").string(), missing,
                  "No such file or directory"},
             Case{issue + " build " + (root / "src").string() + " " + (root / "file").string(),
                  (root / "file").string(), "not a folder"},
             Case{issue + " unpack " + (root / "file").string() + " " + (root / "d3").string(),
                  (root / "file").string(), "not a directory"},
         }) {
        int status = -1;
        std::string out = runCommand(c.command, status);
        EXPECT_EQ(status, 1) << c.command << ": " << out;
        EXPECT_NE(out.find(c.path), std::string::npos) << c.command << ": " << out;
        EXPECT_NE(out.find(c.reason), std::string::npos) << c.command << ": " << out;
        EXPECT_EQ(out.find("terminate"), std::string::npos) << c.command << ": " << out;
    }
}

TEST(SetupTool, WritesAndShowsTheFile) {
    TempDir temp("setup_tool");
    fs::path dir = temp.path;
    std::string file = (dir / "setup.nkm").string();
    ASSERT_EQ(std::system((std::string(NK96_SETUP_TOOL) +
                           " --device gus --port 240 --irq 11 "
                           "--window instant " +
                           file)
                              .c_str()),
              0);
    EXPECT_EQ(readBytes(file), (Bytes{6, 0, 240, 0, 11, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0}));
    EXPECT_NE(
        std::system((std::string(NK96_SETUP_TOOL) + " --irq 99 " + file + " 2>/dev/null").c_str()),
        0);
    EXPECT_NE(std::system((std::string(NK96_SETUP_TOOL) + " --show " + (dir / "none").string() +
                           " 2>/dev/null")
                              .c_str()),
              0);
}

// An edit changes the settings named and keeps the others (and bytes after word 9); with no
// arguments nothing is written.
TEST(SetupTool, ChangesOnlyTheNamedSettings) {
    TempDir temp("setup_edit");
    fs::path dir = temp.path;
    const Bytes custom = {6, 0, 240, 0, 11, 0, 3, 0, 7, 0, 0, 0, 2, 0, 1, 0, 9, 0, 0xAA, 0xBB};
    struct Case {
        const char* name;
        const char* args;  // before the file
        Bytes before;      // empty: no file
        int status;
        Bytes after;
    };
    for (const Case& c : {
             Case{"window only", "--window animated", custom, 0, {6, 0, 240, 0, 11,   0,   3,
                                                                  0, 7, 0,   0, 0,    2,   0,
                                                                  0, 0, 9,   0, 0xAA, 0xBB}},
             Case{"two settings", "--irq 5 --music=4", custom, 0, {6, 0, 240, 0, 5,    0,   3,
                                                                   0, 7, 0,   0, 0,    4,   0,
                                                                   1, 0, 9,   0, 0xAA, 0xBB}},
             Case{"a new file",
                  "--irq 7",
                  {},
                  0,
                  {5, 0, 220, 0, 7, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
             Case{"too short to keep", "--irq 7", {1, 2, 3}, 1, {1, 2, 3}},
             Case{"a bad value", "--irq 99", custom, 1, custom},
         }) {
        fs::path file = dir / "setup.nkm";
        fs::remove(file);
        if (!c.before.empty()) writeText(file, std::string(c.before.begin(), c.before.end()));
        int status = -1;
        std::string out =
            runCommand(std::string(NK96_SETUP_TOOL) + " " + c.args + " " + quoted(file), status);
        EXPECT_EQ(status, c.status) << c.name << ": " << out;
        EXPECT_EQ(readBytes(file), c.after) << c.name;
    }
    // No arguments: the usage, status 1, and data/setup.nkm stays as it is.
    writeText(dir / "data" / "setup.nkm", std::string(custom.begin(), custom.end()));
    int status = -1;
    std::string out =
        runCommand("cd " + quoted(dir) + " && " + std::string(NK96_SETUP_TOOL), status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("usage: nk96-setup"), std::string::npos) << out;
    EXPECT_EQ(readBytes(dir / "data" / "setup.nkm"), custom);
}

}  // namespace
