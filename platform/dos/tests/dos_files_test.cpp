/*
 * Tests the Pascal-style file layer on the test drive. assign binds a DOS name to a File or
 * TextFile, reset, rewrite or append opens it, reads and writes move through it, and close ends
 * it. Errors either raise a run error, which runErrorOf returns, or, inside an IoCheckOff scope,
 * are kept for ioResult. A kept error makes later calls be skipped until ioResult reports it.
 */
#include "platform/dos/dos_files.h"

#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/dos/tests/dos_test_support.h"

namespace dos::test {
namespace {

using platform::PString;
using PascalFiles = DriveTest;

// Reads every line with readLn, truncating each to maxLen, under the given line-end rule. The
// 100-line cap ends a loop that never reaches eof.
std::vector<std::string> textLines(const std::string& path, uint8_t maxLen = 255,
                                   LineEnds ends = LineEnds::Dos) {
    TextFile t;
    t.lineEnds = ends;
    assign(t, path);
    reset(t);
    std::vector<std::string> lines;
    PString s;
    while (!eof(t) && lines.size() < 100) {
        readLn(t, s, maxLen);
        lines.push_back(s.str());
    }
    close(t);
    return lines;
}

TEST_F(PascalFiles, TextLinesEndAtCrOrCrLfAndTheFileAtCtrlZ) {
    using L = std::vector<std::string>;
    struct Case {
        std::string bytes;
        L dos;  // lines with the DOS rule
        L any;  // lines when a lone LF also ends a line
    };
    for (const Case& c : {
             // Each case pairs the lines under the DOS rule with the lines when a lone LF also
             // ends a line. For "\r\n\n", DOS gives "" and then "\n" as text, while Any gives two
             // empty lines.
             Case{"a\r\nb\r\n", L{"a", "b"}, L{"a", "b"}},
             {"a\rb\r", {"a", "b"}, {"a", "b"}},
             {"a\nb", {"a\nb"}, {"a", "b"}},
             {"a\r\n\r\nb", {"a", "", "b"}, {"a", "", "b"}},
             {"\r\n\n", {"", "\n"}, {"", ""}},
             {"\n\r", {"\n"}, {"", ""}},
             {"a\x1Az\r\n", {"a"}, {"a"}},
             {"a\r\n\x1A\r\nb", {"a"}, {"a"}},
             {"", {}, {}},
             {"a\tb\x01\xE1\r\n", {"a\tb\x01\xE1"}, {"a\tb\x01\xE1"}},  // nothing interpreted
         }) {
        put("t.txt", c.bytes);
        EXPECT_EQ(textLines("T.TXT"), c.dos) << testing::PrintToString(c.bytes);
        EXPECT_EQ(textLines("T.TXT", 255, LineEnds::Any), c.any) << testing::PrintToString(c.bytes);
    }
}

TEST_F(PascalFiles, ReadLnTakesALimitedLengthAndSkipsTheRestOfTheLine) {
    // With a limit of 255, readLn keeps 255 of the 300 x's and skips the other 45. With a limit of
    // 65, it keeps 65 of the x's and 65 of the 70 y's.
    put("long.txt", std::string(300, 'x') + "\r\n" + std::string(70, 'y') + "\r\nnext");
    EXPECT_EQ(textLines("LONG.TXT"),
              (std::vector<std::string>{std::string(255, 'x'), std::string(70, 'y'), "next"}));
    EXPECT_EQ(textLines("LONG.TXT", 65),
              (std::vector<std::string>{std::string(65, 'x'), std::string(65, 'y'), "next"}));

    // Read without Ln leaves the rest of the line for the next read.
    TextFile t;
    assign(t, "long.txt");
    reset(t);
    PString s;
    // read stops at the line end without consuming it. The 300 x's come as 200, then 100, and eoln
    // is then true.
    read(t, s, 200);
    EXPECT_EQ(s.size(), 200);
    read(t, s, 200);
    EXPECT_EQ(s.size(), 100);
    EXPECT_TRUE(eoln(t));
    read(t, s, 200);
    EXPECT_EQ(s.size(), 0);  // a Read at the line end stays there
    // The first readLn passes the CR LF after the x's, the second skips the y line whole, and the
    // third reads "next".
    readLn(t);
    readLn(t);
    readLn(t, s);
    EXPECT_EQ(s.str(), "next");
    EXPECT_TRUE(eof(t));
    readLn(t, s);  // past the end of a text file: an empty line, no error
    EXPECT_EQ(s.size(), 0);
    close(t);
}

TEST_F(PascalFiles, RecordsOfOneTwoAndTwentyFourBytesWithAShortLastRecord) {
    struct Case {
        uint16_t recSize;
        size_t fileSize;
        int whole;  // records read before the read that fails
    };
    // For {2, 17, 8}: 17 / 2 gives 8 whole records, eof is false because one byte remains, and the
    // ninth read fails. For {24, 48, 2}, eof is already true after two records.
    for (Case c : {Case{1, 5, 5}, {2, 17, 8}, {2, 18, 9}, {24, 49, 2}, {24, 48, 2}}) {
        std::string data(c.fileSize, '\0');
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i);
        put("rec.dat", data);
        File f;
        assign(f, "REC.DAT");
        reset(f, c.recSize);
        EXPECT_EQ(fileSize(f), static_cast<int32_t>(c.fileSize / c.recSize));
        std::array<uint8_t, 24> rec{};
        for (int k = 0; k < c.whole; ++k) {
            ASSERT_FALSE(eof(f));
            blockRead(f, rec.data(), 1);
            // Each byte holds its own offset, so the first byte of record k is k * recSize.
            EXPECT_EQ(rec[0], k * c.recSize);
        }
        EXPECT_EQ(filePos(f), c.whole);
        // Eof counts bytes: a short last record is still there to read, and fails.
        EXPECT_EQ(eof(f), c.fileSize % c.recSize == 0) << c.recSize << " " << c.fileSize;
        EXPECT_EQ(runErrorOf([&] { blockRead(f, rec.data(), 1); }), kRtlReadPastEnd);
        close(f);
    }
}

TEST_F(PascalFiles, TypedReadOfLittleEndianWords) {
    // The explicit length of 17 keeps the NUL bytes: eight whole little-endian words and one extra
    // byte.
    put("data/setup.nkm", std::string("\x07\x00\xDC\x00\x05\x00\x01\x00\x00\x00\x00\x00\x03\x01"
                                      "\x00\x00\x00",
                                      17));
    File f;
    assign(f, "DATA\\SETUP.NKM");
    reset(f, 2);
    std::vector<uint16_t> words;
    {
        // Inside this scope, errors are kept for ioResult instead of ending the test. Checking is
        // back on once the scope closes (see 568 and 570).
        IoCheckOff unchecked;
        for (int i = 0; i < 10; ++i) {
            // The preset 0xFFFF shows which bytes a read replaced. The ninth read stored only its
            // low byte 0x00, giving 0xFF00.
            uint16_t w = 0xFFFF;
            read(f, w);
            words.push_back(w);
        }
    }
    EXPECT_EQ(ioResult(), kRtlReadPastEnd);  // the ninth read found one byte
    EXPECT_EQ(words[0], 7);
    EXPECT_EQ(words[1], 220);
    EXPECT_EQ(words[6], 0x0103);
    EXPECT_EQ(words[8], 0xFF00);  // the short record's one byte did arrive
    EXPECT_EQ(words[9], 0xFFFF);  // skipped: an error was pending
    uint32_t wrongSize = 0;
    // A value whose size differs from the record size of 2 set by reset throws std::logic_error.
    EXPECT_THROW(read(f, wrongSize), std::logic_error);
    close(f);
}

TEST_F(PascalFiles, BlockCopyInThousandByteBlocksWithResult) {
    std::string src(2500, '\0');
    // Multiplying by 7 makes the bytes differ between blocks, so a misordered copy would show.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<char>(i * 7);
    put("data/src.nkg", src);
    // Rewrite must empty these 5000 bytes for the copy to equal src exactly.
    put("data/zwischli.dat", std::string(5000, 'z'));  // emptied by Rewrite
    File in, out;
    assign(in, "data\\SRC.NKG");
    assign(out, "data\\Zwischli.dat");
    reset(in, 1);
    rewrite(out, 1);
    std::array<uint8_t, 1000> buf{};
    std::vector<uint16_t> counts;
    uint16_t n = 0;
    // With a count argument, a short block returns what it read without an error. 2500 bytes give
    // 1000, 1000, 500, and then 0, which ends the loop.
    do {
        blockRead(in, buf.data(), 1000, n);
        counts.push_back(n);
        blockWrite(out, buf.data(), n);
    } while (n > 0);
    close(in);
    close(out);
    EXPECT_EQ(counts, (std::vector<uint16_t>{1000, 1000, 500, 0}));
    EXPECT_EQ(get("data/zwischli.dat"), src);
}

TEST_F(PascalFiles, CapturedErrorsAreKeptAndSkipFurtherIoCheckedOnesEndTheProgram) {
    File f, g;
    assign(f, "MISSING.NKT");
    assign(g, "NEW.DAT");
    EXPECT_EQ(runErrorOf([&] { reset(f, 1); }), kErrFileNotFound);
    {
        IoCheckOff unchecked;
        reset(f, 1);
        // The error from reset is still pending, so rewrite does nothing and NEW.DAT is not made.
        rewrite(g, 1);  // skipped: the error of Reset is pending
        EXPECT_FALSE(has("NEW.DAT"));
        EXPECT_FALSE(ioChecking());
    }
    EXPECT_TRUE(ioChecking());
    // A checked call while an error is pending is skipped and reports the pending error.
    EXPECT_EQ(runErrorOf([&] { rewrite(g, 1); }), kErrFileNotFound);
    EXPECT_FALSE(has("NEW.DAT"));
    EXPECT_EQ(ioResult(), 0);  // the report cleared it
    {
        IoCheckOff unchecked;
        assign(f, "NODIR\\X.NKT");
        reset(f, 1);
        // ioResult returns the error once and clears it. With nothing pending, rewrite then runs
        // and creates NEW.DAT.
        EXPECT_EQ(ioResult(), kErrPathNotFound);
        EXPECT_EQ(ioResult(), 0);
        rewrite(g, 1);
        EXPECT_EQ(ioResult(), 0);
    }
    EXPECT_TRUE(has("NEW.DAT"));
    close(g);
}

TEST_F(PascalFiles, FileStateErrors) {
    put("in.txt", "x\r\n");
    // never is not assigned; closed is assigned but never opened.
    File never, closed;
    TextFile in, out, textNever;
    assign(closed, "IN.TXT");
    assign(in, "IN.TXT");
    assign(out, "OUT.TXT");
    reset(in);
    rewrite(out);
    PString s;
    uint8_t b = 0;
    struct Case {
        const char* what;
        std::function<void()> call;
        uint16_t code;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"reset unassigned", [&] { reset(never, 1); }, kRtlNotAssigned},
             {"reset unassigned text", [&] { reset(textNever); }, kRtlNotAssigned},
             {"read closed", [&] { blockRead(closed, &b, 1); }, kRtlNotOpen},
             {"close closed", [&] { close(closed); }, kRtlNotOpen},
             {"eof closed", [&] { eof(closed); }, kRtlNotOpen},
             {"readln output", [&] { readLn(out, s); }, kRtlNotOpenForInput},
             {"eof output", [&] { eof(out); }, kRtlNotOpenForInput},
             {"write input", [&] { write(in, "x"); }, kRtlNotOpenForOutput},
             {"writeln input", [&] { writeLn(in); }, kRtlNotOpenForOutput},
         }) {
        EXPECT_EQ(runErrorOf(c.call), c.code) << c.what;
    }
    close(in);
    close(out);
}

TEST_F(PascalFiles, TextRewriteAppendAndCrLfLines) {
    put("log.txt", "old contents");
    TextFile t;
    assign(t, "LOG.TXT");
    rewrite(t);
    // rewrite empties the existing file.
    EXPECT_EQ(get("log.txt"), "");  // rewrite empties an existing file
    write(t, "a");
    write(t, 'b');
    writeLn(t, PString("c"));
    writeLn(t);
    close(t);
    // writeLn ends each line with CR LF; with no argument, it writes an empty line.
    EXPECT_EQ(get("log.txt"), "abc\r\n\r\n");

    put("z.txt", "abc\x1Azzz");
    assign(t, "Z.TXT");
    // append cuts the file at its Ctrl-Z and writes from there, so "zzz" is lost.
    append(t);
    writeLn(t, "d");
    close(t);
    EXPECT_EQ(get("z.txt"), "abcd\r\n");  // a Ctrl-Z and what follows it is cut off
    // With no Ctrl-Z left, append writes at the end of the file.
    append(t);
    write(t, "e");
    close(t);
    EXPECT_EQ(get("z.txt"), "abcd\r\ne");

    assign(t, "NOFILE.TXT");
    // append needs the file to exist; it does not create it.
    EXPECT_EQ(runErrorOf([&] { append(t); }), kErrFileNotFound);
}

TEST_F(PascalFiles, TruncateRenameAndEraseThroughFileVariables) {
    put("data/zwischli.dat", "0123456789");
    put("data/svga256.bgi", "x");
    File f;
    assign(f, "DATA\\ZWISCHLI.DAT");
    reset(f, 1);
    // With a record size of 1, the file is cut at byte 4. eof is true because the position equals
    // the new size.
    seek(f, 4);
    truncate(f);
    EXPECT_EQ(fileSize(f), 4);
    EXPECT_TRUE(eof(f));
    close(f);
    EXPECT_EQ(get("data/zwischli.dat"), "0123");
    // Renaming onto an existing name is refused with kErrAccessDenied.
    EXPECT_EQ(runErrorOf([&] { rename(f, "DATA\\SVGA256.BGI"); }), kErrAccessDenied);
    File old;
    assign(old, "data\\svga256.bgi");
    erase(old);
    rename(f, "DATA\\SVGA256.BGI");
    // After a rename, the file variable holds the new name as given.
    EXPECT_EQ(f.name, "DATA\\SVGA256.BGI");
    EXPECT_EQ(get("data/SVGA256.BGI"), "0123");
    erase(f);
    // Erasing a file that is already gone gives kErrFileNotFound.
    EXPECT_EQ(runErrorOf([&] { erase(f); }), kErrFileNotFound);
}

TEST_F(PascalFiles, APrinterTextFileSendsRawLinesAndFailuresCanBeIgnored) {
    TextFile lst;
    // "LPT1" goes to the printer file, not the drive. The bytes arrive unchanged, with CR LF after
    // each line.
    assign(lst, "LPT1");
    rewrite(lst);
    write(lst, "       ");
    writeLn(lst, std::string(65, 'a'));
    close(lst);
    EXPECT_EQ(readFile(printer_), "       " + std::string(65, 'a') + "\r\n");

    // A printer that fails: the first write's error is kept, the rest are skipped.
    platform::PcOptions o;
    o.driveC = drive_;
    o.printer = outside_;  // a directory cannot take the bytes
    // The printer now points at a directory, so every write to it fails.
    restart(o);
    assign(lst, "LPT1");
    rewrite(lst);
    {
        IoCheckOff unchecked;
        // Only the first failing write runs; the other two are skipped because its error is
        // pending.
        for (int i = 0; i < 3; ++i) writeLn(lst, "line");
    }
    EXPECT_EQ(ioResult(), 160);  // device write fault
    // ioResult cleared the error, so this write reaches the printer again and fails anew.
    EXPECT_EQ(runErrorOf([&] { writeLn(lst, "line"); }), 160);
}

// A disk that is full after 1000 bytes: a file size limit makes the host refuse the rest.
class FileSizeLimit {
  public:
    // Ignoring SIGXFSZ makes writes past the limit fail with an error instead of ending the
    // process. Only the soft limit is lowered.
    explicit FileSizeLimit(rlim_t bytes) {
        old_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit r = saved_;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    // Restores the saved limits and the earlier signal handler.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_);
    }

  private:
    // The limits in force before the constructor ran.
    rlimit saved_{};
    // The SIGXFSZ handler that was in force before the constructor ran.
    void (*old_)(int);
};

TEST_F(PascalFiles, AWriteTheDiskCannotTakeWhollyIsError101) {
    std::array<uint8_t, 1500> buf{};
    File f;
    TextFile t;
    assign(f, "FULL.DAT");
    assign(t, "FULL.TXT");
    rewrite(f, 1);
    rewrite(t);
    uint16_t written = 0;
    {
        FileSizeLimit limit(1000);
        // With a count argument, the write stops at the limit and reports the 1000 bytes it wrote.
        blockWrite(f, buf.data(), 1500, written);
        EXPECT_EQ(written, 1000);
        // Without a count, the same shortfall raises kRtlDiskWrite. The 1200-byte text write fails
        // the same way.
        EXPECT_EQ(runErrorOf([&] { blockWrite(f, buf.data(), 10); }), kRtlDiskWrite);
        EXPECT_EQ(runErrorOf([&] { write(t, std::string(1200, 'x')); }), kRtlDiskWrite);
    }
    close(f);
    close(t);
    // Only the 1000 bytes taken before the limit reached the host file.
    EXPECT_EQ(fs::file_size(drive_ / "FULL.DAT"), 1000u);
}

}  // namespace
}  // namespace dos::test
