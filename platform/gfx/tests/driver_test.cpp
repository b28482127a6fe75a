// Driver files: the format's checks, user drivers found by detection and loaded through DOS,
// and drawing in the 256-colour mode they give.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/dos_system.h"
#include "platform/gfx/tests/gfx_fixture.h"
#include "platform/gfx/user_driver.h"
#include "testing/temp_dir.h"

namespace gfx_test {
namespace {

namespace fs = std::filesystem;

// The reader's detection routine: the library's hardware detection must report VGA or MCGA.
int detectTitleMode() {
    int driver = 0, mode = 0;
    gfx::detectGraph(driver, mode);
    // Mode 2 of the SVGA256 driver is 640x480 in 256 colours. grError is negative, so it reports
    // the adapter as absent.
    return driver == gfx::VGA || driver == gfx::MCGA ? 2 : gfx::grError;
}
int detectAbsent() {
    return gfx::grError;
}
// detectMode3 and detectMode9 are fixed answers. Both must end in grInvalidMode, and 9 lies past
// the driver's five modes.
int detectMode3() {
    return 3;
}
int detectMode9() {
    return 9;
}
// detectCounted always declines, so the count shows how many times detection asked it. SetUp
// resets the count for each test.
int g_detectCalls = 0;
int detectCounted() {
    ++g_detectCalls;
    return -1;
}

class Driver : public GfxTest {
  protected:
    // Each test gets a fresh temporary folder with a data subfolder and a PC started on it;
    // initDetect looks for drivers there.
    void SetUp() override {
        GfxTest::SetUp();
        folder = temp.path;
        fs::create_directories(folder / "data");
        powerOn(folder);
        g_detectCalls = 0;
    }
    // The PC is dropped in TearDown, before the TempDir member is destroyed with the fixture.
    void TearDown() override { pc_.reset(); }
    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        // Truncation lets a loop rewrite the same driver file with shorter or different content in
        // each pass.
        std::ofstream f(folder / name, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    // initGraph with automatic detection on the reader's path; the graphics result.
    int initDetect(int& driver, int& mode) {
        driver = gfx::Detect;
        mode = 0;
        // This is a DOS-style relative path with its trailing backslash; the driver's file name is
        // appended to it.
        gfx::initGraph(driver, mode, "data\\");
        return gfx::graphResult();
    }
    int initDetect() {
        int driver, mode;
        return initDetect(driver, mode);
    }

    qt_test::TempDir temp{"gfx_driver"};
    fs::path folder;
    // The SVGA256 image is built once per fixture and serves both as file content and as
    // registerBgiDriver input.
    const std::vector<uint8_t> svga = gfx::buildDriverFile(gfx::svga256DriverInfo());
};

TEST_F(Driver, FormatRoundTripsAndRefusesImpossibleModes) {
    gfx::DriverInfo info;
    ASSERT_EQ(gfx::parseDriverFile(svga, info), gfx::grOk);
    EXPECT_EQ(info.name, "SVGA256");
    ASSERT_EQ(info.modes.size(), 5u);
    EXPECT_EQ(info.modes[2].width, 640);
    EXPECT_EQ(info.modes[2].height, 480);
    EXPECT_EQ(info.modes[2].colours, 256);
    EXPECT_EQ(info.modes[2].adapterMode, gfx::AdapterMode::Linear256);

    using M = gfx::DriverMode;
    using A = gfx::AdapterMode;
    // Each mode breaks one rule: the sizes 320x200 and 640x481, 16 colours in the linear mode, 256
    // in the planar one, height 0, and adapter value 3.
    for (M bad : {M{320, 200, 256, A::Linear256}, M{640, 481, 256, A::Linear256},
                  M{640, 480, 16, A::Linear256}, M{640, 480, 256, A::Planar16},
                  M{640, 0, 16, A::Planar16}, M{640, 480, 16, static_cast<A>(3)}}) {
        std::vector<uint8_t> bytes = gfx::buildDriverFile({"X", {bad}});
        EXPECT_EQ(gfx::parseDriverFile(bytes, info), gfx::grInvalidDriver)
            << bad.width << "x" << bad.height << "x" << bad.colours;
    }
    // A driver without modes and one with an empty name are refused as well.
    EXPECT_EQ(gfx::parseDriverFile(gfx::buildDriverFile({"X", {}}), info), gfx::grInvalidDriver);
    EXPECT_EQ(
        gfx::parseDriverFile(gfx::buildDriverFile({"", {M{640, 480, 16, A::Planar16}}}), info),
        gfx::grInvalidDriver);
}

TEST_F(Driver, DetectedUserDriverLoadsAndDrawsIn256Colours) {
    writeFile("data/SVGA256.BGI", svga);
    // The first installed user driver gets number 11.
    EXPECT_EQ(gfx::installUserDriver("SVGA256", detectTitleMode), gfx::kFirstUserDriver);
    int driver, mode;
    ASSERT_EQ(initDetect(driver, mode), gfx::grOk);
    EXPECT_EQ(driver, gfx::kFirstUserDriver);
    // Mode 2 comes from detectTitleMode, because the hardware detection reports VGA.
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(adapter->mode(), vga::Mode::Linear256);
    EXPECT_EQ(gfx::getMaxX(), 639);
    EXPECT_EQ(gfx::getMaxY(), 479);
    EXPECT_EQ(gfx::getMaxColor(), 255);

    // In the linear mode each pixel is the byte at y * 640 + x.
    auto at = [&](int x, int y) { return adapter->linear()[static_cast<size_t>(y * 640 + x)]; };
    gfx::putPixel(639, 479, 200);
    gfx::putPixel(640, 0, 201);  // off the screen: nothing, not the next row
    EXPECT_EQ(at(639, 479), 200);
    // Unclipped, (640, 0) would be byte 640, which is (0, 1), so that pixel must stay 0.
    EXPECT_EQ(at(0, 1), 0);
    EXPECT_EQ(gfx::getPixel(639, 479), 200);
    gfx::setColor(0xAB);
    gfx::line(0, 0, 3, 1);
    // The line from (0,0) to (3,1) lights (1,0) and (2,1), the same pixels as on the planar
    // screen.
    EXPECT_EQ(at(1, 0), 0xAB);
    EXPECT_EQ(at(2, 1), 0xAB);
    gfx::setFillStyle(gfx::SolidFill, 0x81);
    gfx::bar(10, 10, 12, 11);
    EXPECT_EQ(at(10, 10), 0x81);
    EXPECT_EQ(at(12, 11), 0x81);
    EXPECT_EQ(at(13, 11), 0);

    std::vector<uint8_t> image(gfx::imageSize(9, 9, 13, 12));
    // A 5 x 4 rectangle in 256 colours takes 4 header bytes plus one byte per pixel: 4 + 20 = 24.
    EXPECT_EQ(image.size(), 4u + 5 * 4);
    gfx::getImage(9, 9, 13, 12, image);
    gfx::putImage(101, 201, image, gfx::CopyPut);
    // The copy is offset by (92,192). Bar pixel (10,10) lands at (102,202), and the empty corner
    // (9,9) lands at (101,201).
    EXPECT_EQ(at(102, 202), 0x81);
    EXPECT_EQ(at(101, 201), 0);

    gfx::closeGraph();
    EXPECT_EQ(adapter->mode(), vga::Mode::Text80x25);
}

TEST_F(Driver, MissingFileFailsAndTheLibraryStaysUsable) {
    gfx::installUserDriver("SVGA256", detectTitleMode);
    int driver, mode;
    // The chosen user driver has no file in data, so the error lands in both driver and result.
    EXPECT_EQ(initDetect(driver, mode), gfx::grFileNotFound);
    EXPECT_EQ(driver, gfx::grFileNotFound);
    EXPECT_EQ(adapter->mode(), vga::Mode::Text80x25);
    EXPECT_FALSE(gfx::graphicsActive());

    // After that failure, the linked-in driver still registers and enters graphics.
    ASSERT_EQ(gfx::registerBgiDriver(gfx::egaVgaDriver()), gfx::VGA);
    driver = gfx::VGA;
    mode = gfx::VGAHi;
    gfx::initGraph(driver, mode, "");
    EXPECT_EQ(gfx::graphResult(), gfx::grOk);
    EXPECT_EQ(adapter->mode(), vga::Mode::Planar16);
}

TEST_F(Driver, EveryTruncationIsRefused) {
    gfx::installUserDriver("SVGA256", detectTitleMode);
    gfx::DriverInfo info;
    // Every prefix, from empty to one byte short, must be refused by the parser and by initGraph,
    // and text mode must stay.
    for (size_t n = 0; n < svga.size(); ++n) {
        std::vector<uint8_t> prefix(svga.begin(), svga.begin() + static_cast<ptrdiff_t>(n));
        EXPECT_EQ(gfx::parseDriverFile(prefix, info), gfx::grInvalidDriver) << n;
        writeFile("data/SVGA256.BGI", prefix);
        EXPECT_EQ(initDetect(), gfx::grInvalidDriver) << n;
        ASSERT_EQ(adapter->mode(), vga::Mode::Text80x25) << n;
    }
    // One byte too many is as wrong as one too few.
    std::vector<uint8_t> longer = svga;
    longer.push_back(0);
    writeFile("data/SVGA256.BGI", longer);
    EXPECT_EQ(initDetect(), gfx::grInvalidDriver);
}

TEST_F(Driver, DamagedForeignAndNewerFilesAreRefused) {
    gfx::installUserDriver("SVGA256", detectTitleMode);
    struct Case {
        const char* what;
        size_t offset;  // byte to change
        uint8_t value;
        int result;
    };
    // Each case changes one byte of the built file, and only the version change is reported as
    // grInvalidVersion. The mode width case is at offset 22 + 16 = 38.
    for (Case c :
         {Case{"magic", 0, 'q', gfx::grInvalidDriver}, Case{"version", 8, 2, gfx::grInvalidVersion},
          Case{"size field", 10, 0x40, gfx::grInvalidDriver},
          Case{"name", 13, 'W', gfx::grInvalidDriver},
          Case{"mode width", 22 + 8 * 2, 0x81, gfx::grInvalidDriver},
          Case{"checksum", 65, 0x00, gfx::grInvalidDriver}}) {
        std::vector<uint8_t> bytes = svga;
        ASSERT_LT(c.offset, bytes.size());
        // This guard makes sure each replacement really changes the byte, so a refusal cannot come
        // from an untouched file.
        ASSERT_NE(bytes[c.offset], c.value) << c.what;
        bytes[c.offset] = c.value;
        writeFile("data/SVGA256.BGI", bytes);
        EXPECT_EQ(initDetect(), c.result) << c.what;
        EXPECT_EQ(adapter->mode(), vga::Mode::Text80x25) << c.what;
    }
    // A valid driver of another name under the expected file name.
    writeFile("data/SVGA256.BGI", gfx::buildDriverFile({"SVGA16", gfx::svga256DriverInfo().modes}));
    EXPECT_EQ(initDetect(), gfx::grInvalidDriver);
    // Larger than a driver can be.
    std::vector<uint8_t> huge = svga;
    // At 70000 bytes the file is past 65535, and the result is grNoLoadMem, not grInvalidDriver.
    huge.resize(70000);
    writeFile("data/SVGA256.BGI", huge);
    EXPECT_EQ(initDetect(), gfx::grNoLoadMem);
}

TEST_F(Driver, ModesTheDriverCannotServeAreInvalid) {
    writeFile("data/SVGA256.BGI", svga);
    // Installing the same name again replaces its detection routine, so the second pass uses
    // detectMode9 under the same number.
    for (auto detect : {detectMode3, detectMode9}) {
        gfx::installUserDriver("SVGA256", detect);
        int driver, mode;
        EXPECT_EQ(initDetect(driver, mode), gfx::grInvalidMode);
        EXPECT_EQ(driver, gfx::grInvalidMode);
        EXPECT_EQ(adapter->mode(), vga::Mode::Text80x25);
    }
}

TEST_F(Driver, AbsentAdapterIsNotChosen) {
    // The driver's file would load if it were chosen.
    writeFile("data/SVGA256.BGI", svga);
    gfx::installUserDriver("COUNTED", detectCounted);
    gfx::installUserDriver("SVGA256", detectAbsent);
    // The hardware detection then picks VGA, whose driver is neither registered nor on the path.
    EXPECT_EQ(initDetect(), gfx::grFileNotFound);
    // COUNTED, installed first, was asked once and declined. SVGA256 declined too, so the choice
    // fell to the hardware detection.
    EXPECT_EQ(g_detectCalls, 1);
    EXPECT_EQ(adapter->mode(), vga::Mode::Text80x25);

    // With the EGA/VGA driver at hand, detection ends in 640x480 with 16 colours.
    writeFile("data/EGAVGA.BGI", gfx::buildDriverFile(gfx::egaVgaDriverInfo()));
    int driver, mode;
    EXPECT_EQ(initDetect(driver, mode), gfx::grOk);
    EXPECT_EQ(driver, gfx::VGA);
    EXPECT_EQ(mode, gfx::VGAHi);
    EXPECT_EQ(adapter->mode(), vga::Mode::Planar16);

    // A later driver whose adapter is present wins over the hardware detection.
    gfx::installUserDriver("SVGA256", detectTitleMode);
    EXPECT_EQ(initDetect(driver, mode), gfx::grOk);
    EXPECT_EQ(driver, gfx::kFirstUserDriver + 1);
    EXPECT_EQ(adapter->mode(), vga::Mode::Linear256);
    gfx::closeGraph();
    EXPECT_EQ(adapter->mode(), vga::Mode::Text80x25);  // the mode before the first initGraph
}

TEST_F(Driver, InstallationAndRegistrationByName) {
    // Lower- and upper-case spellings get the same number, so names are matched without regard to
    // case.
    EXPECT_EQ(gfx::installUserDriver("svga256", nullptr), gfx::kFirstUserDriver);
    EXPECT_EQ(gfx::installUserDriver("SVGA256", detectTitleMode), gfx::kFirstUserDriver);
    EXPECT_EQ(gfx::installUserDriver("", nullptr), gfx::grError);
    // Nine more names fill the table to kMaxUserDrivers, which is 10, so ONEMORE is refused.
    for (int i = 1; i < gfx::kMaxUserDrivers; ++i)
        EXPECT_EQ(gfx::installUserDriver(("D" + std::to_string(i)).c_str(), nullptr),
                  gfx::kFirstUserDriver + i);
    EXPECT_EQ(gfx::installUserDriver("ONEMORE", nullptr), gfx::grError);
    EXPECT_EQ(gfx::graphResult(), gfx::grError);

    // A driver image registered in memory needs no file; an image nobody installed is refused.
    EXPECT_EQ(
        gfx::registerBgiDriver(gfx::buildDriverFile({"NOBODY", gfx::svga256DriverInfo().modes})),
        gfx::grInvalidDriver);
    // The image's name SVGA256 matches an installed name and takes its number; NOBODY matched
    // none.
    EXPECT_EQ(gfx::registerBgiDriver(svga), gfx::kFirstUserDriver);
    int driver = gfx::kFirstUserDriver, mode = 1;
    // The driver is registered in memory, so the path is never read. Mode 1 gives 400 rows, and
    // getMaxY is 399.
    gfx::initGraph(driver, mode, "nowhere");
    EXPECT_EQ(gfx::graphResult(), gfx::grOk);
    EXPECT_EQ(gfx::getMaxY(), 399);
    EXPECT_EQ(adapter->mode(), vga::Mode::Linear256);

    // A path without its final backslash works as well (on a PC started again).
    powerOn(folder);
    writeFile("data/SVGA256.BGI", svga);
    gfx::installUserDriver("SVGA256", nullptr);
    driver = gfx::kFirstUserDriver;
    mode = 2;
    // DATA comes without a trailing backslash, and the driver file is still found.
    gfx::initGraph(driver, mode, "DATA");
    EXPECT_EQ(gfx::graphResult(), gfx::grOk);
}

}  // namespace
}  // namespace gfx_test
