#include "platform/dos/dos_overlay.h"

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos_directory.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/tests/dos_test_support.h"
#include "platform/machine/pc.h"
#include "testing/scoped_env.h"
#include "testing/test_pc.h"

namespace dos::test {
namespace {

std::span<const uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Every entry below `root`: its kind, bytes and modification time.
std::map<std::string, std::string> treeOf(const fs::path& root) {
    std::map<std::string, std::string> tree;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::string rel = it->path().lexically_relative(root).string();
        struct stat st {};
        ::lstat(it->path().c_str(), &st);
        std::string what = std::to_string(st.st_mtim.tv_sec) + "." +
                           std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_mode);
        if (it->is_regular_file()) what += " " + readFile(it->path());
        tree[rel] = what;
    }
    return tree;
}

// A drive folder ("drive/") under an overlay ("writes/"), next to "outside/". Whatever a test
// does, the drive folder must end as it began: TearDown compares every entry.
class OverlayTest : public ::testing::Test {
  protected:
    OverlayTest()
        : drive_(tmp_.path / "drive"),
          writes_(tmp_.path / "writes"),
          outside_(tmp_.path / "outside") {
        fs::create_directories(drive_ / "DATA");
        fs::create_directories(outside_);
        put("DATA/MENU.TXT", "menu");
        put("DATA/Article.nkt", "article");
        put("README", "read me");
        fs::create_directories(drive_ / "DOS");
        start();
        before_ = treeOf(drive_);
    }
    void TearDown() override {
        pc_.reset();
        EXPECT_EQ(treeOf(drive_), before_) << "the drive folder was changed";
    }

    // A PC on the folders, as a new run of a program gets it.
    void start() {
        pc_.reset();
        platform::PcOptions o;
        o.driveC = drive_;
        o.writeOverlay = true;
        o.driveCWrites = writes_;
        pc_ = std::make_unique<qt_test::TestPc>(o);
    }
    void put(const std::string& rel, std::string_view content) { writeFile(drive_ / rel, content); }
    // The whole file through DOS, or nullopt with the error in `error`.
    std::optional<std::string> dosRead(std::string_view name, uint16_t* error = nullptr) {
        Handle h = 0;
        uint16_t e = open(name, Access::Read, h);
        if (error) *error = e;
        if (e) return std::nullopt;
        std::vector<uint8_t> buf(4096);
        size_t n = 0;
        EXPECT_EQ(read(h, buf, n), kOk);
        close(h);
        return std::string(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
    }
    void dosWrite(std::string_view name, std::string_view content) {
        Handle h = 0;
        ASSERT_EQ(create(name, h), kOk) << name;
        size_t n = 0;
        ASSERT_EQ(write(h, bytes(content), n), kOk);
        close(h);
    }
    std::vector<std::string> dir(std::string_view pattern, uint8_t attrs = 0) {
        std::vector<std::string> names;
        Search s;
        DirEntry e;
        for (uint16_t r = findFirst(pattern, attrs, s, e); r == kOk; r = findNext(s, e))
            names.push_back(e.name + ((e.attributes & kAttrDirectory) ? "/" : ":") +
                            std::to_string(e.size));
        return names;
    }

    TempDir tmp_;
    fs::path drive_, writes_, outside_;
    std::unique_ptr<qt_test::TestPc> pc_;
    std::map<std::string, std::string> before_;
};

TEST_F(OverlayTest, ReadingLeavesNoTraceAndTheFirstChangeCopiesTheFile) {
    Handle rw = 0, reader = 0;
    ASSERT_EQ(open("data\\menu.txt", Access::ReadWrite, rw), kOk);
    ASSERT_EQ(open("C:\\DATA\\MENU.TXT", Access::Read, reader), kOk);
    std::array<uint8_t, 2> two{};
    size_t n = 0;
    ASSERT_EQ(read(rw, two, n), kOk);
    EXPECT_EQ(n, 2u);
    EXPECT_FALSE(fs::exists(writes_)) << "nothing written yet, no overlay folder";

    ASSERT_EQ(write(rw, bytes("NU!"), n), kOk);  // at position 2
    EXPECT_EQ(readFile(writes_ / "DATA" / "MENU.TXT"), "meNU!");
    // The handle that only read follows to the changed file, at its own position.
    std::vector<uint8_t> buf(16);
    ASSERT_EQ(read(reader, buf, n), kOk);
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n)), "meNU!");
    close(rw);
    close(reader);
    EXPECT_EQ(dosRead("data\\menu.txt"), "meNU!");

    // Truncating (a write of no bytes) is a change too.
    Handle t = 0;
    uint32_t pos = 0;
    ASSERT_EQ(open("README", Access::Write, t), kOk);
    ASSERT_EQ(seek(t, 4, Origin::Start, pos), kOk);
    ASSERT_EQ(write(t, {}, n), kOk);
    close(t);
    EXPECT_EQ(dosRead("readme"), "read");
    // A handle opened for reading still cannot write.
    Handle ro = 0;
    ASSERT_EQ(open("DATA\\ARTICLE.NKT", Access::Read, ro), kOk);
    EXPECT_EQ(write(ro, bytes("x"), n), kErrAccessDenied);
    EXPECT_EQ(truncate(ro), kErrAccessDenied);
    close(ro);
    EXPECT_FALSE(fs::exists(writes_ / "DATA" / "Article.nkt"));
}

TEST_F(OverlayTest, CreatedFilesGoToTheOverlayInTheDriveFoldersSpelling) {
    Handle old = 0;
    ASSERT_EQ(open("data\\article.nkt", Access::Read, old), kOk);
    dosWrite("data\\article.nkt", "new");  // create empties the file: the open handle sees it
    EXPECT_EQ(readFile(writes_ / "DATA" / "Article.nkt"), "new");
    std::vector<uint8_t> buf(16);
    size_t n = 0;
    ASSERT_EQ(read(old, buf, n), kOk);
    EXPECT_EQ(n, 3u);
    close(old);

    dosWrite("Data\\Zwischli.dat", "scratch");
    EXPECT_EQ(readFile(writes_ / "DATA" / "Zwischli.dat"), "scratch");
    dosWrite("dos\\dir.txt", "list");
    EXPECT_TRUE(fs::exists(writes_ / "DOS" / "dir.txt"));
    Handle h = 0;
    EXPECT_EQ(create("NODIR\\X.TXT", h), kErrPathNotFound);
    EXPECT_EQ(create("DATA", h), kErrAccessDenied);  // a directory
    EXPECT_EQ(dosRead("DATA\\ZWISCHLI.DAT"), "scratch");
}

TEST_F(OverlayTest, DeletesAndRenamesHideTheDriveFoldersFile) {
    uint16_t error = 0;
    // Only in the drive folder: recorded as deleted.
    ASSERT_EQ(remove("data\\menu.txt"), kOk);
    EXPECT_EQ(dosRead("DATA\\MENU.TXT", &error), std::nullopt);
    EXPECT_EQ(error, kErrFileNotFound);
    EXPECT_EQ(remove("data\\menu.txt"), kErrFileNotFound);
    // Made anew it shows; deleted again it stays deleted, although the drive folder has it.
    dosWrite("data\\menu.txt", "again");
    EXPECT_EQ(dosRead("DATA\\MENU.TXT"), "again");
    ASSERT_EQ(remove("data\\menu.txt"), kOk);
    EXPECT_EQ(dosRead("DATA\\MENU.TXT", &error), std::nullopt);

    // In both folders: one delete hides both.
    Handle h = 0;
    size_t n = 0;
    ASSERT_EQ(open("README", Access::ReadWrite, h), kOk);
    ASSERT_EQ(write(h, bytes("R"), n), kOk);
    close(h);
    ASSERT_EQ(remove("readme"), kOk);
    EXPECT_EQ(dosRead("README", &error), std::nullopt);

    // Renamed from the drive folder: a copy under the new name, the old name gone.
    ASSERT_EQ(rename("DATA\\ARTICLE.NKT", "data\\moved.nkt"), kOk);
    EXPECT_EQ(dosRead("DATA\\MOVED.NKT"), "article");
    EXPECT_EQ(dosRead("DATA\\ARTICLE.NKT", &error), std::nullopt);
    // Renamed within the overlay.
    ASSERT_EQ(rename("DATA\\MOVED.NKT", "twice.nkt"), kOk);
    EXPECT_EQ(dosRead("TWICE.NKT"), "article");
    EXPECT_EQ(dosRead("DATA\\MOVED.NKT", &error), std::nullopt);

    struct Refused {
        const char* from;
        const char* to;
        uint16_t error;
    };
    dosWrite("other.txt", "o");
    for (Refused c : {Refused{"TWICE.NKT", "OTHER.TXT", kErrAccessDenied},  // exists
                      {"TWICE.NKT", "twice.nkt", kErrAccessDenied},         // itself
                      {"DATA", "DATEN", kErrAccessDenied},                  // a directory
                      {"C:\\", "ROOT", kErrAccessDenied},
                      {"NOFILE", "X", kErrFileNotFound},
                      {"TWICE.NKT", "NODIR\\X", kErrPathNotFound},
                      {"TWICE.NKT", "LPT1", kErrAccessDenied}})
        EXPECT_EQ(rename(c.from, c.to), c.error) << c.from << " -> " << c.to;
    EXPECT_EQ(remove("DOS"), kErrAccessDenied);
    EXPECT_EQ(remove("NUL"), kErrAccessDenied);
}

TEST_F(OverlayTest, ListingsMergeBothFolders) {
    using V = std::vector<std::string>;
    Handle h = 0;
    size_t n = 0;
    ASSERT_EQ(open("data\\menu.txt", Access::ReadWrite, h), kOk);
    ASSERT_EQ(write(h, bytes("longer menu"), n), kOk);
    close(h);
    dosWrite("data\\new.dat", "12");
    ASSERT_EQ(remove("data\\article.nkt"), kOk);
    EXPECT_EQ(dir("DATA\\*.*"), (V{"MENU.TXT:11", "new.dat:2"}));
    // The overlay's own record of deleted files is nobody's file.
    EXPECT_EQ(dir("*.*", kAttrDirectory | kAttrHidden | kAttrSystem),
              (V{"DATA/0", "DOS/0", "README:7"}));
    uint16_t error = 0;
    EXPECT_EQ(dosRead("[deleted files].txt", &error), std::nullopt);
    EXPECT_EQ(create("[deleted files].txt", h), kErrPathNotFound);
    EXPECT_TRUE(fs::exists(writes_ / "[deleted files].txt"));
    EXPECT_EQ(dir("NODIR\\*.*"), V{});

    // A renamed file keeps its date, as a rename in DOS does.
    fs::last_write_time(drive_ / "README",
                        fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    before_ = treeOf(drive_);
    start();
    Search s;
    DirEntry old, renamed;
    ASSERT_EQ(findFirst("README", 0, s, old), kOk);
    ASSERT_EQ(rename("README", "LIESMICH"), kOk);
    ASSERT_EQ(findFirst("LIESMICH", 0, s, renamed), kOk);
    EXPECT_EQ(renamed.date, old.date);
    EXPECT_EQ(renamed.time, old.time);
}

TEST_F(OverlayTest, ANewRunFindsWhatTheLastOneLeft) {
    dosWrite("data\\Zwischli.dat", "left behind");
    ASSERT_EQ(remove("data\\menu.txt"), kOk);
    ASSERT_EQ(rename("README", "LIESMICH.TXT"), kOk);
    start();
    uint16_t error = 0;
    EXPECT_EQ(dosRead("DATA\\ZWISCHLI.DAT"), "left behind");
    EXPECT_EQ(dosRead("DATA\\MENU.TXT", &error), std::nullopt);
    EXPECT_EQ(dosRead("README", &error), std::nullopt);
    EXPECT_EQ(dosRead("LIESMICH.TXT"), "read me");
    EXPECT_EQ(dir("DATA\\*.*"), (std::vector<std::string>{"Article.nkt:7", "Zwischli.dat:11"}));
}

TEST_F(OverlayTest, NothingLeavesEitherFolder) {
    // ".." stops at the root: the file lands in the overlay's root.
    dosWrite("..\\..\\escape.txt", "x");
    EXPECT_TRUE(fs::exists(writes_ / "escape.txt"));
    EXPECT_TRUE(fs::is_empty(outside_));

    // A link of the drive folder that leads out is refused for every use.
    writeFile(outside_ / "secret.txt", "secret");
    fs::create_symlink(outside_ / "secret.txt", drive_ / "LINK.TXT");
    fs::create_directory_symlink(outside_, drive_ / "OUTDIR");
    before_ = treeOf(drive_);
    start();
    Handle h = 0;
    EXPECT_EQ(open("LINK.TXT", Access::Read, h), kErrAccessDenied);
    EXPECT_EQ(create("LINK.TXT", h), kErrAccessDenied);
    EXPECT_EQ(remove("LINK.TXT"), kErrAccessDenied);
    EXPECT_EQ(rename("LINK.TXT", "MINE.TXT"), kErrAccessDenied);
    EXPECT_EQ(create("OUTDIR\\NEW.TXT", h), kErrAccessDenied);
    EXPECT_EQ(dir("*.TXT"), std::vector<std::string>{"escape.txt:1"});  // no LINK.TXT

    // A link put into the overlay folder from outside is not followed either: the drive folder's
    // directory shows, and nothing can be made through the link.
    fs::create_directories(writes_);
    fs::create_directory_symlink(outside_, writes_ / "DATA");
    EXPECT_EQ(create("DATA\\NEW.TXT", h), kErrAccessDenied);
    EXPECT_EQ(dosRead("DATA\\MENU.TXT"), "menu");
    EXPECT_EQ(fs::directory_iterator(outside_)->path().filename(), "secret.txt");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside_), fs::directory_iterator()), 1);
}

TEST_F(OverlayTest, TheFilesLayerWorksOnAnOverlay) {
    // What the reader does with its scratch and driver files, through the Pascal file layer.
    File scratch;
    assign(scratch, "data\\Zwischli.dat");
    rewrite(scratch, 1);
    blockWrite(scratch, "driver", 6);
    close(scratch);
    rename(scratch, "data\\SVGA256.BGI");
    File loaded;
    assign(loaded, "data\\SVGA256.BGI");
    reset(loaded, 1);  // file mode 2: read/write, no change
    EXPECT_EQ(fileSize(loaded), 6);
    close(loaded);
    erase(loaded);
    EXPECT_EQ(dir("DATA\\*.*"), (std::vector<std::string>{"Article.nkt:7", "MENU.TXT:4"}));
    EXPECT_FALSE(fs::exists(writes_ / "DATA" / "SVGA256.BGI"));
}

TEST_F(OverlayTest, AliasesOfLongNamesAreMadeOverBothFolders) {
    // Both long names shorten to ZWISCH~n.TXT: numbered over the merged folder, not in each.
    put("DATA/Zwischenablage.txt", "base");
    before_ = treeOf(drive_);
    start();
    dosWrite("data\\Zwischenspeicher.txt", "overlay");
    EXPECT_EQ(dir("DATA\\ZWISCH~*.TXT"),
              (std::vector<std::string>{"ZWISCH~1.TXT:4", "ZWISCH~2.TXT:7"}));
    EXPECT_EQ(dosRead("DATA\\ZWISCH~1.TXT"), "base");
    EXPECT_EQ(dosRead("DATA\\ZWISCH~2.TXT"), "overlay");
    // Deleting the drive folder's file renumbers, as the folder's names changed.
    ASSERT_EQ(remove("DATA\\ZWISCH~1.TXT"), kOk);
    EXPECT_EQ(dir("DATA\\ZWISCH~*.TXT"), (std::vector<std::string>{"ZWISCH~1.TXT:7"}));
    EXPECT_EQ(dosRead("DATA\\ZWISCH~1.TXT"), "overlay");
}

// A program run in the home folder has its default overlay inside its drive folder: DOS does not
// see it there, and the rest of the drive folder stays unchanged.
TEST_F(OverlayTest, AnOverlayFolderInsideTheDriveFolderIsHiddenFromDos) {
    writes_ = drive_ / ".local" / "state" / "overlay";
    start();
    dosWrite("DATA\\NEW.TXT", "new");
    ASSERT_EQ(remove("README"), kOk);
    EXPECT_EQ(readFile(writes_ / "DATA" / "NEW.TXT"), "new");
    EXPECT_EQ(dir(".local\\state\\*.*", kAttrDirectory), (std::vector<std::string>{"./0", "../0"}));
    uint16_t error = 0;
    EXPECT_EQ(dosRead(".local\\state\\overlay\\DATA\\NEW.TXT", &error), std::nullopt);
    EXPECT_EQ(error, kErrPathNotFound);
    Handle h = 0;
    EXPECT_EQ(create(".local\\state\\overlay\\X.TXT", h), kErrPathNotFound);
    // The drive folder's own entries, the overlay's folders left out, are as they were.
    fs::remove_all(drive_ / ".local");
    pc_.reset();
    EXPECT_EQ(treeOf(drive_), before_);
}

using qt_test::ScopedEnv;

TEST(WritesFolder, ChosenDefaultAndRefused) {
    const fs::path drive = "/srv/magazine/Quelltakt 96/issue";
    // The same path gives the same folder in every build: the hash is part of where users'
    // writes are kept.
    EXPECT_EQ(overlayFolderName(drive), "issue-1e060290cf0afb83");
    EXPECT_NE(overlayFolderName("/srv/other/issue"), overlayFolderName(drive));
    EXPECT_TRUE(overlayFolderName("/a/.Hid den:x").starts_with("Hid_den_x-"));
    EXPECT_TRUE(overlayFolderName("/").starts_with("drive-"));

    struct Case {
        const char* xdg;
        const char* home;
        const char* chosen;
        const char* path;  // nullptr: an error
    };
    const std::string name = overlayFolderName(drive);
    for (Case c : {Case{"/state", "/home/u", nullptr, "/state/quelltakt96/overlays/"},
                   {nullptr, "/home/u", nullptr, "/home/u/.local/state/quelltakt96/overlays/"},
                   {"relative", "/home/u", nullptr, "/home/u/.local/state/quelltakt96/overlays/"},
                   {nullptr, nullptr, nullptr, nullptr},
                   {nullptr, nullptr, "/tmp/w", "/tmp/w"},
                   {nullptr, nullptr, "/srv/magazine/Quelltakt 96/issue/", ""},  // in place
                   {nullptr, nullptr, "/srv/magazine/Quelltakt 96/issue/w",
                    "/srv/magazine/Quelltakt 96/issue/w"},  // hidden from DOS there
                   {nullptr, nullptr, "/srv/magazine", nullptr},
                   {nullptr, nullptr, "/", nullptr},
                   {"/srv/magazine/Quelltakt 96/issue/s", nullptr, nullptr,
                    "/srv/magazine/Quelltakt 96/issue/s/quelltakt96/overlays/"}}) {
        ScopedEnv x("XDG_STATE_HOME", c.xdg), h("HOME", c.home);
        WritesFolder w = writesFolderFor(drive, c.chosen ? fs::path(c.chosen) : fs::path());
        std::string want = c.path ? c.path : "";
        if (want.ends_with("/overlays/")) want += name;
        EXPECT_EQ(w.path.string(), want) << (c.chosen ? c.chosen : "default");
        EXPECT_EQ(w.error.empty(), c.path != nullptr) << w.error;
    }
}

TEST(WritesFolder, TheSystemRefusesAnOverlayWithoutAPlace) {
    TempDir tmp;
    SystemOptions o;
    o.driveFolder = tmp.path;
    o.writeOverlay = true;
    o.driveFolder = tmp.path / "drive";
    fs::create_directories(o.driveFolder);
    o.writesFolder = tmp.path;  // around the drive folder
    EXPECT_THROW(System s(o), std::runtime_error);
    writeFile(tmp.path / "file", "");
    o.writesFolder = tmp.path / "file";
    EXPECT_THROW(System s(o), std::runtime_error);
    o.writesFolder = o.driveFolder;  // the drive folder itself: written in place
    System s(o);
    EXPECT_EQ(s.overlay(), nullptr);
}

}  // namespace
}  // namespace dos::test
