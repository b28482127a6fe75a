/*
 * Tests dos::Printer through a fake runtime (Messages) that records every notice, report and
 * handed-over file, so each test can check both the output file and what the user was told. The
 * destination's extension picks the form: text turns code page 437 into UTF-8 lines with a form
 * feed between jobs, raw appends the bytes as sent, and PDF lays out pages of 66 lines under the
 * job's title in a document of its own per run. A program drives a Printer by calling write, then
 * endJob for each job, then finish or simply destroying it. Further tests cover an unwritable,
 * missing or default destination and a PDF that never ends.
 */
#include "platform/dos/printer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/dos/dos_errors.h"
#include "testing/files.h"
#include "testing/pdf_tools.h"
#include "testing/temp_dir.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using qt_test::readText;
using qt_test::TempDir;
using qt_test::writeText;

// The machine's side of the printer: what it says to the user.
struct Messages : platform::ManualRuntime {
    // Tests count these to check that each job that printed something gives exactly one notice and
    // that each kind of failure gives exactly one report.
    std::vector<std::string> notices, reports;
    std::vector<fs::path> printedFiles;  // the files handed over, one a finished job
    void notice(std::string_view utf8) override { notices.emplace_back(utf8); }
    void printed(const fs::path& file) override { printedFiles.push_back(file); }
    void report(std::string_view utf8) override { reports.emplace_back(utf8); }
};

// A view of the string's own characters, not a copy, so the string must outlive the span; the size
// comes from the string_view, so embedded NULs are kept.
std::span<const uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Sends each job and ends it; returns the first error a write gave.
uint16_t print(Printer& p, const std::vector<std::string>& jobs, std::string_view title = "T") {
    // Only the first nonzero error is kept, and endJob still runs after a failed write, so every
    // job is ended whatever its writes returned.
    uint16_t first = kOk;
    for (const std::string& job : jobs) {
        uint16_t e = p.write(bytes(job));
        if (e && !first) first = e;
        p.endJob(title);
    }
    return first;
}

// Only the last extension counts, exactly ".txt" or ".pdf" in any letter case, and directory names
// play no part. By std::filesystem's rules ".txt" alone is a stem with no extension, so it prints
// raw.
TEST(PrinterFormat, TheFileNameChoosesTheForm) {
    struct Case {
        const char* file;
        PrinterFormat format;
    };
    for (Case c : {Case{"out.txt", PrinterFormat::Text},
                   {"OUT.TXT", PrinterFormat::Text},
                   {"dir.pdf/out.Txt", PrinterFormat::Text},
                   {"out.pdf", PrinterFormat::Pdf},
                   {"Out.PDF", PrinterFormat::Pdf},
                   {"out.prn", PrinterFormat::Raw},
                   {"lpt1", PrinterFormat::Raw},
                   {"out.txt.bak", PrinterFormat::Raw},
                   {".txt", PrinterFormat::Raw},  // a hidden file named ".txt", no extension
                   {"out.pdfx", PrinterFormat::Raw}})
        EXPECT_EQ(printerFormatOf(c.file), c.format) << c.file;
}

TEST(TextPrinter, CodePage437BecomesUtf8LinesWithAFormFeedBetweenJobs) {
    struct Case {
        const char* what;
        std::string before;  // the file's content from earlier runs
        std::vector<std::string> jobs;
        std::string file;
    };
    // Each case runs in a fresh temporary directory, with `before` as the file's content from
    // earlier runs and the jobs ended one by one with the default title.
    const std::vector<Case> cases = {
        {"CR LF becomes LF, trailing blanks go", "", {"       ab  \r\nx\r\n"}, "       ab\nx\n"},
        {"umlauts and box drawing",
         "",
         {"\x84\x94\x81\xE1 \xDA\xC4\xC2\xBF\r\n\xB3\xBA\xC9\xCD\xBC\r\n"},
         "äöüß ┌─┬┐\n│║╔═╝\n"},
        {"other control bytes show as on the screen", "", {"a\tb\x01\r\n"}, "a○b☺\n"},
        {"blank lines stay", "", {"a\r\n\r\n\r\nb\r\n"}, "a\n\n\nb\n"},
        {"NULs at the end are blanks", "", {std::string("a\0\0\r\n", 5)}, "a\n"},
        {"a lone CR is dropped", "", {"ab\rcd\r\n"}, "abcd\n"},
        {"a line without its end ends with the job", "", {"tail"}, "tail\n"},
        {"two jobs", "", {"one\r\n", "two\r\n"}, "one\n\ftwo\n"},
        {"a form feed inside a job", "", {"p1\r\n\fp2\r\n"}, "p1\n\fp2\n"},
        {"a form feed ending a job is the one between jobs", "", {"a\r\n\f", "b\r\n"}, "a\n\fb\n"},
        {"a job that printed nothing adds nothing", "", {"a\r\n", "", "b\r\n"}, "a\n\fb\n"},
        {"appended after an earlier run's printout", "old\n", {"new\r\n"}, "old\n\fnew\n"},
        {"an empty file has no job before", "", {"new\r\n"}, "new\n"},
    };
    for (const Case& c : cases) {
        TempDir tmp;
        fs::path file = tmp / "out.txt";
        // An empty `before` leaves the file absent, so the last case prints to a file that does
        // not yet exist.
        if (!c.before.empty()) writeText(file, c.before);
        Messages m;
        {
            // The fields are the destination, whether its folder may be created (see the
            // default-folder test) and the runtime that receives the messages.
            Printer p({file, false, &m});
            EXPECT_EQ(print(p, c.jobs), kOk) << c.what;
            p.finish();
        }
        // The file is read only after the Printer is destroyed, so everything written up to then
        // must be on disk.
        EXPECT_EQ(readText(file), c.file) << c.what;
        EXPECT_TRUE(m.reports.empty()) << c.what;
    }
}

TEST(TextPrinter, LinesArriveWhileTheJobGoesOn) {
    TempDir tmp;
    Messages m;
    Printer p({tmp / "out.txt", false, &m});
    // A CR alone does not complete the line: nothing is written until the LF arrives in the next
    // write, and only then does the whole line appear.
    ASSERT_EQ(p.write(bytes("       first\r")), kOk);
    EXPECT_EQ(readText(tmp / "out.txt"), "");
    ASSERT_EQ(p.write(bytes("\n  sec")), kOk);
    EXPECT_EQ(readText(tmp / "out.txt"), "       first\n");
    p.endJob("Titel");
    // endJob writes the unfinished "  sec" as a last line and gives one notice naming the file.
    EXPECT_EQ(readText(tmp / "out.txt"), "       first\n  sec\n");
    ASSERT_EQ(m.notices.size(), 1u);
    // rfind with position 0 is a starts-with check.
    EXPECT_EQ(m.notices[0].rfind("printed to ", 0), 0u) << m.notices[0];
    EXPECT_TRUE(m.notices[0].ends_with("/out.txt")) << m.notices[0];
    EXPECT_EQ(m.printedFiles, std::vector<fs::path>{tmp / "out.txt"});
}

TEST(RawPrinter, TheBytesAsSentAppendedAndAJobAddsNothing) {
    TempDir tmp;
    fs::path file = tmp / "out.prn";
    writeText(file, "old");
    Messages m;
    {
        Printer p({file, false, &m});
        // Three jobs, the middle one empty; raw output adds no separator and no conversion, so the
        // bytes follow the earlier "old" unchanged.
        EXPECT_EQ(print(p, {"a  \r\n\f\xDA", "", "b\x1A"}), kOk);
    }
    EXPECT_EQ(readText(file),
              "olda  \r\n\f\xDA"
              "b\x1A");
    // The empty job printed nothing, so it gives no notice.
    EXPECT_EQ(m.notices.size(), 2u);  // two jobs printed something
}

// Lines "Zeile 1" to "Zeile n", as the printer receives them.
std::string numberedLines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "       Zeile " + std::to_string(i) + "   \r\n";
    return s;
}

TEST(PdfPrinter, PagesOf66LinesHeadedByTheJobsTitle) {
    if (!qt_test::havePdfTools()) GTEST_SKIP() << qt_test::kNoPdfTools;
    TempDir tmp;
    fs::path file = tmp / "out.pdf";
    Messages m;
    Printer p({file, false, &m});
    ASSERT_EQ(p.write(bytes(numberedLines(140))), kOk);
    // The title is sent as code page 437 bytes, and the page header is expected to show it
    // converted like the text.
    p.endJob("Erster Artikel \x84");
    // The document is whole after each job, while the program goes on.
    EXPECT_EQ(qt_test::pdfPages(file), 3);
    std::string page1 = qt_test::pdfText(file, 1, 1);
    EXPECT_NE(page1.find("Erster Artikel ä"), std::string::npos) << page1;
    EXPECT_NE(page1.find("1/3"), std::string::npos) << page1;
    EXPECT_NE(page1.find("Zeile 66\n"), std::string::npos) << page1;
    EXPECT_EQ(page1.find("Zeile 67"), std::string::npos) << page1;
    std::string page3 = qt_test::pdfText(file, 3, 3);
    EXPECT_NE(page3.find("Zeile 133\n"), std::string::npos) << page3;
    EXPECT_NE(page3.find("3/3"), std::string::npos) << page3;

    // A line longer than 80 columns goes on in the next line; a form feed starts a page.
    std::string longLine = std::string(80, 'a') + std::string(20, 'b');
    // The 100-character line becomes 80 characters plus 20 on the next line. The form feed starts
    // page 5, and the second job's own page count of 2 shows in the headers 1/2 and 2/2, while the
    // document holds 5 pages in all.
    ASSERT_EQ(p.write(bytes(longLine + "\r\nvorher\r\n\fnachher\r\n")), kOk);
    p.endJob("Zweiter");
    p.finish();
    EXPECT_EQ(qt_test::pdfPages(file), 5);
    std::string page4 = qt_test::pdfText(file, 4, 4);
    EXPECT_NE(page4.find("Zweiter"), std::string::npos) << page4;
    EXPECT_NE(page4.find("1/2"), std::string::npos) << page4;
    EXPECT_NE(page4.find(std::string(80, 'a') + "\n"), std::string::npos) << page4;
    EXPECT_NE(page4.find(std::string(20, 'b') + "\n"), std::string::npos) << page4;
    EXPECT_NE(page4.find("vorher"), std::string::npos) << page4;
    std::string page5 = qt_test::pdfText(file, 5, 5);
    EXPECT_NE(page5.find("nachher"), std::string::npos) << page5;
    EXPECT_NE(page5.find("2/2"), std::string::npos) << page5;
    EXPECT_EQ(m.notices.size(), 2u);
    EXPECT_TRUE(m.reports.empty());
    // After finish, no "out.pdf.part" may remain beside the document.
    EXPECT_FALSE(fs::exists(tmp / "out.pdf.part"));
}

TEST(PdfPrinter, EachRunGetsADocumentOfItsOwn) {
    TempDir tmp;
    Messages m;
    std::vector<fs::path> files;
    for (int run = 0; run < 4; ++run) {
        // An existing name is not reused: the next free name gets "-2", "-3" and so on before the
        // extension.
        Printer p({tmp / "out.pdf", false, &m});
        // Run 1 builds and destroys a Printer that never writes, and "out-2.pdf" is still free for
        // run 2, so no file was made.
        if (run == 1) continue;  // a run that prints nothing makes no file
        EXPECT_EQ(print(p, {"text\r\n"}), kOk);
        // file() is the name actually chosen, which the test compares with the expected numbering.
        files.push_back(p.file());
    }
    EXPECT_EQ(files,
              (std::vector<fs::path>{tmp / "out.pdf", tmp / "out-2.pdf", tmp / "out-3.pdf"}));
    for (const fs::path& f : files) EXPECT_EQ(readText(f).substr(0, 5), "%PDF-") << f;
    EXPECT_TRUE(m.notices.back().ends_with("/out-3.pdf")) << m.notices.back();
    EXPECT_EQ(m.printedFiles, files);  // each document handed over once it is complete
}

TEST(Printer, AnUnwritableDestinationIsReportedOnceAndThePrintingGoesOn) {
    struct Case {
        const char* file;
        uint16_t writeError;  // what the program's writes get
    };
    // A PDF printout collects its pages first and finds the trouble when it writes them.
    for (Case c :
         {Case{"out.prn", kErrWriteFault}, {"out.txt", kErrWriteFault}, {"out.pdf", kOk}}) {
        TempDir tmp;
        Messages m;
        // The folder "missing" does not exist, and with the second field false the printer must
        // not create it.
        fs::path file = tmp / "missing" / c.file;
        {
            Printer p({file, false, &m});
            EXPECT_EQ(print(p, {"one\r\n", "two\r\n", "three"}), c.writeError) << c.file;
        }
        // Three jobs fail, yet only one report is given, naming the file and followed by ": " and
        // the reason.
        ASSERT_EQ(m.reports.size(), 1u) << c.file;
        EXPECT_EQ(m.reports[0].rfind("cannot print to ", 0), 0u) << m.reports[0];
        EXPECT_NE(m.reports[0].find("missing/" + std::string(c.file) + ": "), std::string::npos)
            << m.reports[0];
        EXPECT_TRUE(m.notices.empty()) << c.file;
        EXPECT_FALSE(fs::exists(tmp / "missing")) << c.file;
    }
}

TEST(Printer, ThePrintoutIsKeptOnceTheDestinationTakesItAgain) {
    TempDir tmp;
    Messages m;
    fs::path file = tmp / "later" / "out.pdf";
    Printer p({file, false, &m});
    // The first job cannot be saved. Once the folder exists the second job succeeds, and the
    // document holds both jobs with a single notice.
    print(p, {"eins\r\n"});
    fs::create_directories(tmp / "later");
    print(p, {"zwei\r\n"});
    EXPECT_EQ(m.reports.size(), 1u);
    EXPECT_EQ(m.notices.size(), 1u);
    EXPECT_EQ(p.file(), file);
    if (!qt_test::havePdfTools()) GTEST_SKIP() << qt_test::kNoPdfTools;
    std::string text = qt_test::pdfText(file);
    EXPECT_NE(text.find("eins"), std::string::npos) << text;  // nothing printed was lost
    EXPECT_NE(text.find("zwei"), std::string::npos) << text;
}

TEST(Printer, WithoutAFileThePrintoutIsDroppedAndThatIsSaidOnce) {
    Messages m;
    // An empty path means there is no destination.
    Printer p({{}, false, &m});
    // An empty job loses nothing, so no report is expected yet.
    EXPECT_EQ(print(p, {""}), kOk);
    EXPECT_TRUE(m.reports.empty());  // nothing was printed, nothing was lost
    // The first job with content produces the single "not kept" report, and writes still return
    // kOk.
    EXPECT_EQ(print(p, {"one\r\n", "two\r\n"}), kOk);
    ASSERT_EQ(m.reports.size(), 1u);
    EXPECT_NE(m.reports[0].find("not kept"), std::string::npos) << m.reports[0];
}

TEST(Printer, TheDefaultFolderIsMadeWithTheFirstPrintoutOnly) {
    for (const char* name : {"out.prn", "out.txt", "out.pdf"}) {
        TempDir tmp;
        Messages m;
        fs::path file = tmp / "Documents" / "Quelltakt 96" / name;
        {
            // With the second field true, the missing folders are created, but only when something
            // is actually printed; the empty job must leave them absent.
            Printer p({file, true, &m});
            print(p, {""});
            EXPECT_FALSE(fs::exists(file.parent_path())) << name;
            print(p, {"text\r\n"});
        }
        EXPECT_TRUE(fs::is_regular_file(file)) << name;
        EXPECT_TRUE(m.reports.empty()) << name;
    }
}

TEST(Printer, APdfPrintoutWithoutEndRunsOutOfPaper) {
    TempDir tmp;
    Messages m;
    // The folder is missing, so the PDF is never drawn and the pages pile up in memory.
    Printer p({tmp / "missing" / "out.pdf", false, &m});  // no document needs to be drawn
    std::string page = numberedLines(66);
    uint16_t e = kOk;
    int pages = 0;
    // The 100000-page bound stops the loop if the printer never refuses a page.
    while (e == kOk && pages < 100000) {
        e = p.write(bytes(page));
        ++pages;
    }
    // After more than 1000 accepted pages a write must fail with kErrWriteFault, with one report
    // that mentions pages.
    EXPECT_EQ(e, kErrWriteFault);
    EXPECT_GT(pages, 1000);
    ASSERT_EQ(m.reports.size(), 1u);
    EXPECT_NE(m.reports[0].find("pages"), std::string::npos) << m.reports[0];
}

}  // namespace
}  // namespace dos
