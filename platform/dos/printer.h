// The printer at LPT1. What a program sends there goes to a host file, in the form the file's
// name asks for:
// - ".txt": text people can read: code page 437 as UTF-8 (box drawing included), LF line ends,
//   trailing blanks removed, a form feed between print jobs; appended across runs.
// - ".pdf": a document of A4 pages of 66 printed lines in a monospaced font, the job's title in
//   each page's header. One document per run: when the file exists, the run's document gets a
//   name of its own beside it (out.pdf, out-2.pdf, out-3.pdf, ...). The file is complete after
//   every print job, so it can be opened while the program runs.
// - any other name (".prn"): the bytes as sent, appended, as a printer capture takes them.
//
// A print job is what the program sends between two calls of endPrintJob (the reader calls it
// after each printout: the bytes stay those the original sent). The end of the run ends a job
// in progress. Where a printout went is said in a notice; a destination that cannot be written
// is reported once (standard error and a notice), and the program carries on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Runtime;
}

namespace dos {

enum class PrinterFormat : uint8_t { Raw, Text, Pdf };

// The format a printer file's name asks for (the extension, in any case).
PrinterFormat printerFormatOf(const std::filesystem::path& file);

struct PrinterSetup {
    std::filesystem::path file;  // empty: nothing receives the printout
    bool makeFolder = false;     // the file's folder is made when the first printout comes
    // Where notices and problems go (the machine's clock); nullptr: problems to stderr only.
    platform::Runtime* messages = nullptr;
};

// One printed page: up to 66 lines of code page 437 text, trailing blanks removed.
using PrintedPage = std::vector<std::string>;
// A finished print job of a PDF printout.
struct PrintedJob {
    std::string title;  // UTF-8; may be empty
    std::vector<PrintedPage> pages;
};

constexpr int kPrinterColumns = 80;       // a longer line goes on in the next printed line
constexpr int kPrinterLinesPerPage = 66;  // six lines an inch on eleven inches

class Printer {
  public:
    explicit Printer(PrinterSetup setup);
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Bytes the program sends: 0, or the DOS write fault when the destination refuses them.
    uint16_t write(std::span<const uint8_t> bytes);
    // The program's printout is complete; `title` (code page 437) heads its pages.
    void endJob(std::string_view title);
    // The end of the run: a job in progress ends (untitled), the document is complete.
    void finish();

    PrinterFormat format() const { return format_; }
    // The file that receives the printout: for a PDF, this run's own file once it is chosen.
    const std::filesystem::path& file() const { return file_; }

  private:
    uint16_t writeRaw(std::span<const uint8_t> bytes);
    uint16_t writeText(std::span<const uint8_t> bytes);
    uint16_t writeTextLine();
    uint16_t collectPdf(std::span<const uint8_t> bytes);
    void endPdfLine();
    bool writePdf();
    bool openAppending();
    bool makeFolder();
    void printed();
    void problem(const std::string& what);

    PrinterSetup setup_;
    PrinterFormat format_;
    std::filesystem::path file_;
    std::FILE* out_ = nullptr;  // raw and text: the file, open for appending
    bool jobHasOutput_ = false;
    bool reported_ = false;
    bool finished_ = false;

    // Text: the line being received, and a form feed owed before the next line.
    std::string line_;
    bool formFeedDue_ = false;
    bool sizeChecked_ = false;

    // PDF: the finished jobs and the one being received.
    std::vector<PrintedJob> jobs_;
    PrintedJob job_;
    bool newPageDue_ = true;
    size_t pageCount_ = 0;
    bool fileChosen_ = false;
};

// Renders `jobs` as a PDF document into `out`; an error text, or empty.
std::string writePdfDocument(std::FILE* out, const std::vector<PrintedJob>& jobs);

// The running program tells the printer of the installed DOS that its printout is complete.
void endPrintJob(std::string_view title);

}  // namespace dos
