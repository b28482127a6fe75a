#include "platform/dos/dos_system.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos/dos_basic_files.h"
#include "platform/dos/dos_directory.h"

#include "platform/dos/tests/dos_test_support.h"

namespace dos::test {
namespace {

using HandleTest = DriveTest;

std::span<const uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

SystemOptions options(const fs::path& drive, const fs::path& printer = {}) {
    SystemOptions o;
    o.driveFolder = drive;
    o.printerFile = printer;
    return o;
}

std::string readAll(Handle h) {
    std::vector<uint8_t> buf(4096);
    size_t n = 0;
    EXPECT_EQ(read(h, buf, n), kOk);
    return {buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n)};
}

TEST_F(HandleTest, SeekWriteTruncateAndSize) {
    Handle h = 0;
    ASSERT_EQ(create("FILE.BIN", h), kOk);
    size_t n = 0;
    uint32_t pos = 0, size = 0;
    ASSERT_EQ(write(h, bytes("0123456789"), n), kOk);
    EXPECT_EQ(n, 10u);
    ASSERT_EQ(seek(h, -3, Origin::End, pos), kOk);
    EXPECT_EQ(pos, 7u);
    ASSERT_EQ(write(h, bytes("ab"), n), kOk);
    ASSERT_EQ(seek(h, -4, Origin::Current, pos), kOk);
    EXPECT_EQ(pos, 5u);
    ASSERT_EQ(truncate(h), kOk);
    ASSERT_EQ(fileSize(h, size), kOk);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(seek(h, -6, Origin::Current, pos), kErrNegativeSeek);
    // A write of no bytes sets the end of the file, as in DOS: here it grows to 8 bytes.
    ASSERT_EQ(seek(h, 8, Origin::Start, pos), kOk);
    ASSERT_EQ(write(h, {}, n), kOk);
    ASSERT_EQ(seek(h, 0, Origin::Start, pos), kOk);
    EXPECT_EQ(readAll(h), std::string("01234\0\0\0", 8));
    EXPECT_EQ(close(h), kOk);
    EXPECT_EQ(close(h), kErrInvalidHandle);
}

TEST_F(HandleTest, AccessAndHandleErrors) {
    put("a.txt", "abc");
    Handle r = 0, w = 0;
    size_t n = 0;
    std::array<uint8_t, 4> buf{};
    ASSERT_EQ(open("A.TXT", Access::Read, r), kOk);
    EXPECT_EQ(write(r, bytes("x"), n), kErrAccessDenied);
    EXPECT_EQ(truncate(r), kErrAccessDenied);
    ASSERT_EQ(open("A.TXT", Access::Write, w), kOk);
    EXPECT_EQ(read(w, buf, n), kErrAccessDenied);
    ASSERT_EQ(write(w, bytes("X"), n), kOk);  // opening for writing keeps the contents
    EXPECT_EQ(readAll(r), "Xbc");
    for (Handle bad : {Handle{0}, Handle{4}, Handle{19}, Handle{200}})
        EXPECT_EQ(read(bad, buf, n), kErrInvalidHandle) << bad;
    close(r);
    close(w);

    // Fifteen handles are free for the program; the sixteenth open fails.
    std::vector<Handle> open15;
    for (int i = 0; i < 15; ++i) {
        Handle h = 0;
        ASSERT_EQ(open("A.TXT", Access::Read, h), kOk) << i;
        open15.push_back(h);
    }
    EXPECT_EQ(open("A.TXT", Access::Read, r), kErrTooManyOpenFiles);
    for (Handle h : open15) close(h);
    EXPECT_EQ(system_->openHandles(), 0u);
}

TEST_F(HandleTest, RenameAndDeleteWithDosErrors) {
    put("data/zwischli.dat", "scratch");
    put("data/svga256.bgi", "old driver");
    put("other.txt", "other");
    // The target exists (in any letter case): DOS refuses.
    EXPECT_EQ(rename("DATA\\ZWISCHLI.DAT", "data\\SVGA256.BGI"), kErrAccessDenied);
    EXPECT_EQ(rename("DATA\\ZWISCHLI.DAT", "OTHER.TXT"), kErrAccessDenied);
    EXPECT_EQ(get("data/svga256.bgi"), "old driver");
    EXPECT_EQ(remove("data\\SVGA256.BGI"), kOk);
    EXPECT_EQ(rename("DATA\\ZWISCHLI.DAT", "data\\SVGA256.BGI"), kOk);
    EXPECT_EQ(get("data/SVGA256.BGI"), "scratch");
    EXPECT_FALSE(has("data/zwischli.dat"));

    EXPECT_EQ(rename("DATA\\ZWISCHLI.DAT", "X"), kErrFileNotFound);
    EXPECT_EQ(rename("NODIR\\X", "Y"), kErrPathNotFound);
    EXPECT_EQ(rename("OTHER.TXT", "NODIR\\Y"), kErrPathNotFound);
    EXPECT_EQ(rename("OTHER.TXT", "LPT1"), kErrAccessDenied);
    EXPECT_EQ(rename("OTHER.TXT", "DATA\\MOVED.TXT"), kOk);
    EXPECT_EQ(get("data/MOVED.TXT"), "other");

    EXPECT_EQ(remove("DATA\\SVGA256.BGI"), kOk);
    EXPECT_EQ(remove("DATA\\SVGA256.BGI"), kErrFileNotFound);
    EXPECT_EQ(remove("DATA"), kErrAccessDenied);
    EXPECT_EQ(remove("NODIR\\X"), kErrPathNotFound);
    EXPECT_TRUE(has("data"));
}

// DOS knows files and folders only: a pipe, a socket or a device node in the drive folder is
// not found by a lookup, cannot be replaced by a new file and is never listed. (Opened, a pipe
// would hang the program and a node of the zero device would feed it without end.)
TEST_F(HandleTest, PipesSocketsAndDeviceNodesAreNotFiles) {
    std::vector<std::string> nodes = {"PIPE.DAT", "SOCKET.DAT"};
    ASSERT_EQ(::mkfifo((drive_ / "pipe.dat").c_str(), 0666), 0);
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = (drive_ / "socket.dat").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Device nodes need the right to make them; without it the case is left out.
    if (::mknod((drive_ / "zero.dat").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0)
        nodes.push_back("ZERO.DAT");
    for (const std::string& name : nodes) {
        Handle h = 0;
        // The calls that cannot hang come first, so a fault stops the test before one that can.
        EXPECT_EQ(create(name, h), kErrAccessDenied) << name;
        ASSERT_EQ(open(name, Access::ReadWrite, h), kErrFileNotFound) << name;
        EXPECT_EQ(open(name, Access::Read, h), kErrFileNotFound) << name;
        EXPECT_EQ(open(name, Access::Write, h), kErrFileNotFound) << name;
        EXPECT_EQ(runErrorOf([&] { basic::openInput(1, name); }), basic::kFileNotFound) << name;
    }
    EXPECT_EQ(system_->openHandles(), 0u);
    Search s;
    DirEntry e;
    EXPECT_EQ(findFirst("*.DAT", kAttrHidden | kAttrSystem, s, e), kErrNoMoreFiles);
    ::close(sock);
}

TEST_F(HandleTest, PrinterReceivesExactlyTheBytesAppended) {
    writeFile(printer_, "before\n");
    Handle h = 0, nul = 0;
    size_t n = 0;
    ASSERT_EQ(create("LPT1", h), kOk);  // creating a device never empties anything
    ASSERT_EQ(write(h, bytes("  line\r\n\x1A\xFF"), n), kOk);
    EXPECT_EQ(n, 10u);
    close(h);
    ASSERT_EQ(open("prn:", Access::Write, h), kOk);
    ASSERT_EQ(write(h, bytes("x"), n), kOk);
    ASSERT_EQ(open("DATA\\NUL.TXT", Access::ReadWrite, nul), kErrPathNotFound);  // no DATA
    ASSERT_EQ(open("NUL", Access::ReadWrite, nul), kOk);
    ASSERT_EQ(write(nul, bytes("gone"), n), kOk);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(readAll(nul), "");
    EXPECT_EQ(readFile(printer_), "before\n  line\r\n\x1A\xFFx");
    EXPECT_EQ(open("CON", Access::Write, h), kErrAccessDenied);
    EXPECT_FALSE(has("LPT1"));
    EXPECT_FALSE(has("nul"));
}

TEST(Printer, WithoutAPrinterFileTheBytesAreDropped) {
    TempDir tmp;
    System sys(options(tmp.path));
    Handle h = 0;
    size_t n = 0;
    ASSERT_EQ(sys.open("LPT1", Access::Write, h), kOk);
    EXPECT_EQ(sys.write(h, bytes("text"), n), kOk);
    EXPECT_EQ(n, 4u);
    EXPECT_TRUE(fs::is_empty(tmp.path));
}

TEST(Printer, AnUnwritablePrinterFileIsAWriteFault) {
    TempDir tmp;
    System sys(options(tmp.path, tmp.path));  // a directory
    Handle h = 0;
    size_t n = 0;
    ASSERT_EQ(sys.open("LPT1", Access::Write, h), kOk);
    EXPECT_EQ(sys.write(h, bytes("text"), n), kErrWriteFault);
    EXPECT_EQ(runtimeErrorOf(kErrWriteFault), 160);  // "device write fault"
}

TEST(System, MissingDriveFolderIsRefusedAndNoSystemIsAClearError) {
    TempDir tmp;
    EXPECT_THROW(System(options(tmp.path / "missing")), std::runtime_error);
    EXPECT_DEATH(system(), "no machine is powered on");
}

TEST(Environment, StartsFixedFoldsNamesAndKeepsItsLimit) {
    Environment env(64);
    EXPECT_EQ(env.get("comspec"), "C:\\COMMAND.COM");
    EXPECT_EQ(env.get("PATH"), "C:\\");
    EXPECT_EQ(env.size(), 1 + 23 + 9u);
    EXPECT_TRUE(env.set("blaster", "A220 I5 D1 T4"));
    EXPECT_EQ(env.get("BLASTER"), "A220 I5 D1 T4");
    EXPECT_EQ(env.entries().back().first, "BLASTER");
    EXPECT_EQ(env.size(), 33 + 22u);
    // 9 bytes left: "DAC=1234" with its NUL fits exactly, one byte more does not.
    EXPECT_FALSE(env.set("DAC", "12345"));
    EXPECT_FALSE(env.get("DAC"));
    EXPECT_TRUE(env.set("DAC", "1234"));
    EXPECT_EQ(env.size(), 64u);
    EXPECT_TRUE(env.set("DAC", "7"));  // replacing frees the old value first
    for (const char* bad : {"", "A=B"}) EXPECT_FALSE(env.set(bad, "x")) << bad;
    EXPECT_FALSE(env.set("X", std::string_view("a\0b", 3)));
    EXPECT_TRUE(env.set("dac", ""));  // an empty value removes the variable
    EXPECT_FALSE(env.get("DAC"));
    env.unset("Blaster");
    EXPECT_FALSE(env.get("BLASTER"));
    EXPECT_EQ(env.size(), 33u);
}

TEST(Heap, BudgetMaxAvailAndFragmentation) {
    Heap heap(1000);  // 1000 bytes: 125 granules
    EXPECT_EQ(heap.memAvail(), 1000u);
    void* a = heap.allocate(66);   // 72 bytes
    void* b = heap.allocate(100);  // 104
    void* c = heap.allocate(30);   // 32
    EXPECT_EQ(heap.memAvail(), 1000u - 72 - 104 - 32);
    heap.release(b, 100);
    // The hole in the middle is free but the largest block is the rest at the top.
    EXPECT_EQ(heap.maxAvail(), 1000u - 72 - 104 - 32);
    EXPECT_EQ(heap.memAvail(), 1000u - 72 - 32);
    void* d = heap.allocate(104);  // first fit: exactly into the hole
    EXPECT_EQ(heap.memAvail(), 1000u - 72 - 104 - 32);
    EXPECT_EQ(heap.tryAllocate(1000), nullptr);
    EXPECT_EQ(runErrorOf([&] { heap.allocate(900); }), kRtlHeapOverflow);
    heap.release(a, 66);
    heap.release(d, 104);
    heap.release(c, 30);  // merges with both neighbours
    EXPECT_EQ(heap.maxAvail(), 1000u);
    EXPECT_EQ(heap.blockCount(), 0u);
    void* all = heap.allocate(1000);
    EXPECT_EQ(heap.maxAvail(), 0u);
    heap.release(all, 1000);
}

TEST(Heap, ReleaseWithTheWrongSizeOrPointerIsReported) {
    Heap heap(1024);
    void* a = heap.allocate(66);
    int local = 0;
    EXPECT_EQ(runErrorOf([&] { heap.release(a, 65); }), kRtlInvalidPointer);
    EXPECT_EQ(runErrorOf([&] { heap.release(&local, 4); }), kRtlInvalidPointer);
    EXPECT_EQ(runErrorOf([&] { heap.release(a, 66); }), 0);
    EXPECT_EQ(runErrorOf([&] { heap.release(a, 66); }), kRtlInvalidPointer);  // twice
    (void)heap.allocate(200);  // left allocated: the heap frees it with itself
}

}  // namespace
}  // namespace dos::test

namespace dos::test {
namespace {

class SmallHeapSystem : public DriveTest {
  protected:
    SmallHeapSystem() : DriveTest(4096) {}
};

TEST_F(SmallHeapSystem, FreeFunctionsReachTheInstalledSystem) {
    ::setenv("QT_DOS_HOST_ONLY", "1", 1);
    EXPECT_FALSE(getEnv("QT_DOS_HOST_ONLY"));  // the host's environment is not the program's
    EXPECT_TRUE(setEnv("ultrasnd", "240,1,1,11,5"));
    EXPECT_EQ(system_->environment().get("ULTRASND"), "240,1,1,11,5");
    unsetEnv("ULTRASND");
    EXPECT_FALSE(getEnv("ULTRASND"));
    ::unsetenv("QT_DOS_HOST_ONLY");

    EXPECT_EQ(maxAvail(), 4096u);
    void* p = allocate(30000 / 10);
    EXPECT_EQ(memAvail(), 4096u - 3000);
    EXPECT_EQ(runErrorOf([] { allocate(1100); }), kRtlHeapOverflow);
    free(p, 3000);
    EXPECT_EQ(maxAvail(), 4096u);

    try {
        dos::exit(7);
        ADD_FAILURE() << "exit returned";
    } catch (const platform::ProgramExit& e) {
        EXPECT_EQ(e.status, 7);
    }
}

}  // namespace
}  // namespace dos::test
