#include "platform/dos/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/core/cp437.h"
#include "platform/core/runtime.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_system.h"

namespace dos {
namespace fs = std::filesystem;
namespace {

constexpr uint8_t kLF = 0x0A;
constexpr uint8_t kFF = 0x0C;
constexpr uint8_t kCR = 0x0D;

// A program that prints without end would fill the memory a PDF printout is kept in: like a
// printer out of paper, it gets write faults after this many pages of one run.
constexpr size_t kMaxPdfPages = 5000;

bool sameText(std::string a, std::string_view b) {
    std::transform(a.begin(), a.end(), a.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return a == b;
}

// A printed line as the screen would show it: trailing blanks (and NULs, shown as blanks) go.
std::string_view trimmed(std::string_view cp437) {
    size_t end = cp437.size();
    while (end > 0 && (cp437[end - 1] == ' ' || cp437[end - 1] == '\0')) --end;
    return cp437.substr(0, end);
}

// The file as the user knows it: the home folder as "~".
std::string shown(const fs::path& file) {
    std::string s = file.string();
    const char* home = std::getenv("HOME");
    if (home && *home && home != std::string_view("/")) {
        std::string h = fs::path(home).lexically_normal().string();
        if (!h.empty() && h.back() == '/') h.pop_back();
        if (s.size() > h.size() && s.compare(0, h.size(), h) == 0 && s[h.size()] == '/')
            return "~" + s.substr(h.size());
    }
    return s;
}

// out.pdf, out-2.pdf, out-3.pdf, ...
fs::path numbered(const fs::path& file, int n) {
    if (n == 1) return file;
    fs::path p = file;
    p.replace_filename(file.stem().string() + "-" + std::to_string(n) + file.extension().string());
    return p;
}

}  // namespace

PrinterFormat printerFormatOf(const fs::path& file) {
    std::string ext = file.extension().string();
    if (sameText(ext, ".txt")) return PrinterFormat::Text;
    if (sameText(ext, ".pdf")) return PrinterFormat::Pdf;
    return PrinterFormat::Raw;
}

Printer::Printer(PrinterSetup setup)
    : setup_(std::move(setup)), format_(printerFormatOf(setup_.file)), file_(setup_.file) {}

Printer::~Printer() {
    // The machine finishes the printer while its clock still runs; a printer finished here can
    // only report to standard error.
    setup_.messages = nullptr;
    finish();
}

void Printer::problem(const std::string& what) {
    if (reported_) return;  // once a run: the program goes on printing into the same trouble
    reported_ = true;
    if (setup_.messages)
        setup_.messages->report(what);
    else
        std::fprintf(stderr, "%s\n", what.c_str());
}

void Printer::printed() {
    if (!setup_.messages) return;
    setup_.messages->notice("printed to " + shown(file_));
    setup_.messages->printed(file_);
}

bool Printer::makeFolder() {
    if (!setup_.makeFolder || !file_.has_parent_path()) return true;
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    if (!ec) return true;
    problem("cannot print to " + shown(file_) + ": " + ec.message());
    return false;
}

bool Printer::openAppending() {
    if (out_) return true;
    if (!makeFolder()) return false;
    out_ = std::fopen(file_.c_str(), "ab");
    if (!out_) {
        problem("cannot print to " + shown(file_) + ": " + std::strerror(errno));
        return false;
    }
    if (format_ == PrinterFormat::Text && !sizeChecked_) {
        // Earlier runs' printouts end before this run's first one as a job ends.
        sizeChecked_ = true;
        if (std::fseek(out_, 0, SEEK_END) == 0 && std::ftell(out_) > 0) formFeedDue_ = true;
    }
    return true;
}

uint16_t Printer::write(std::span<const uint8_t> bytes) {
    if (finished_) return kErrWriteFault;
    if (file_.empty()) {
        // Nothing takes the bytes, as a port with no printer; the end of the job says so.
        jobHasOutput_ = jobHasOutput_ || !bytes.empty();
        return kOk;
    }
    switch (format_) {
        case PrinterFormat::Raw:
            return writeRaw(bytes);
        case PrinterFormat::Text:
            return writeText(bytes);
        case PrinterFormat::Pdf:
            return collectPdf(bytes);
    }
    return kOk;
}

uint16_t Printer::writeRaw(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return kOk;  // the file appears only when something is printed
    if (!openAppending()) return kErrWriteFault;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out_) == bytes.size();
    ok = std::fflush(out_) == 0 && ok;  // others may read the file while we run
    if (!ok) {
        problem("cannot print to " + shown(file_) + ": " + std::strerror(errno));
        return kErrWriteFault;
    }
    jobHasOutput_ = jobHasOutput_ || !bytes.empty();
    return kOk;
}

uint16_t Printer::writeText(std::span<const uint8_t> bytes) {
    uint16_t error = kOk;
    for (uint8_t b : bytes) {
        if (b == kLF) {
            if (uint16_t e = writeTextLine(); e && !error) error = e;
        } else if (b == kFF) {
            if (!line_.empty())
                if (uint16_t e = writeTextLine(); e && !error) error = e;
            formFeedDue_ = true;
        } else if (b != kCR) {
            line_ += static_cast<char>(b);
        }
    }
    return error;
}

uint16_t Printer::writeTextLine() {
    std::string text = platform::cp437::toUtf8(trimmed(line_));
    line_.clear();
    if (!openAppending()) return kErrWriteFault;  // (which may owe a form feed to earlier runs)
    std::string out = formFeedDue_ ? "\f" + text + "\n" : text + "\n";
    bool ok = std::fwrite(out.data(), 1, out.size(), out_) == out.size();
    ok = std::fflush(out_) == 0 && ok;
    if (!ok) {
        problem("cannot print to " + shown(file_) + ": " + std::strerror(errno));
        return kErrWriteFault;
    }
    formFeedDue_ = false;
    jobHasOutput_ = true;
    return kOk;
}

uint16_t Printer::collectPdf(std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) {
        if (pageCount_ >= kMaxPdfPages) {
            problem("cannot print to " + shown(file_) + ": more than " +
                    std::to_string(kMaxPdfPages) + " pages in one run");
            return kErrWriteFault;
        }
        if (b == kLF) {
            endPdfLine();
        } else if (b == kFF) {
            if (!line_.empty()) endPdfLine();
            newPageDue_ = true;
        } else if (b != kCR) {
            line_ += static_cast<char>(b);
        }
    }
    return kOk;
}

void Printer::endPdfLine() {
    std::string_view text = trimmed(line_);
    // A line longer than the paper goes on in the next line, as a printer wraps it.
    do {
        std::string_view part = text.substr(0, kPrinterColumns);
        text.remove_prefix(part.size());
        if (newPageDue_ || job_.pages.empty() ||
            job_.pages.back().size() >= static_cast<size_t>(kPrinterLinesPerPage)) {
            job_.pages.emplace_back();
            ++pageCount_;
            newPageDue_ = false;
        }
        job_.pages.back().emplace_back(part);
    } while (!text.empty());
    line_.clear();
    jobHasOutput_ = true;
}

bool Printer::writePdf() {
    if (!makeFolder()) return false;
    bool claimed = false;
    if (!fileChosen_) {
        // The run's own file: a name nobody has taken, claimed before it is written.
        for (int n = 1; !fileChosen_; ++n) {
            fs::path candidate = numbered(setup_.file, n);
            int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                file_ = candidate;
                fileChosen_ = claimed = true;
            } else if (errno != EEXIST || n == 9999) {
                problem("cannot print to " + shown(candidate) + ": " + std::strerror(errno));
                return false;
            }
        }
    }
    // The document is written beside the file and then put in its place: whoever opens the
    // file finds a whole document, never one half written.
    fs::path part = file_;
    part += ".part";
    std::string error;
    if (std::FILE* f = std::fopen(part.c_str(), "wb")) {
        error = writePdfDocument(f, jobs_);
        if (std::fclose(f) != 0 && error.empty()) error = std::strerror(errno);
        if (error.empty() && ::rename(part.c_str(), file_.c_str()) != 0)
            error = std::strerror(errno);
        if (!error.empty()) ::unlink(part.c_str());
    } else {
        error = std::strerror(errno);
    }
    if (error.empty()) return true;
    problem("cannot print to " + shown(file_) + ": " + error);
    if (claimed) {
        // No document came of the name: it is given back, and the next job tries again.
        ::unlink(file_.c_str());
        file_ = setup_.file;
        fileChosen_ = false;
    }
    return false;
}

void Printer::endJob(std::string_view title) {
    if (finished_) return;
    bool done = false;
    if (file_.empty()) {
        if (jobHasOutput_)
            problem(
                "the printout is not kept: no printer file was given (--printer FILE keeps it)");
        jobHasOutput_ = false;
        return;
    }
    switch (format_) {
        case PrinterFormat::Raw:
            done = jobHasOutput_;
            break;
        case PrinterFormat::Text:
            if (!line_.empty()) writeTextLine();
            if (jobHasOutput_) formFeedDue_ = true;
            done = jobHasOutput_;
            break;
        case PrinterFormat::Pdf:
            if (!line_.empty()) endPdfLine();
            newPageDue_ = true;
            if (job_.pages.empty()) break;
            job_.title = platform::cp437::toUtf8(title);
            jobs_.push_back(std::move(job_));
            job_ = PrintedJob{};
            done = writePdf();
            break;
    }
    jobHasOutput_ = false;
    if (done) printed();
}

void Printer::finish() {
    if (finished_) return;
    endJob({});
    finished_ = true;
    if (out_) std::fclose(out_);
    out_ = nullptr;
}

void endPrintJob(std::string_view title) {
    system().endPrintJob(title);
}

}  // namespace dos
