// Whole runs of the reader on the sample issue that print two articles: the course overview
// (with its box-drawn table) and the first course article, to each form of printer file, and
// with no printer file at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/cp437.h"
#include "platform/core/data_scramble.h"
#include "platform/machine/program_runner.h"
#include "reader/shell/program_flow.h"
#include "testing/files.h"
#include "testing/headless.h"
#include "testing/pdf_tools.h"
#include "testing/temp_dir.h"

namespace nk96::viewer {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Programmierkurse (b), Kursübersicht (a), print, leave; Laufschrift (b), print, leave; then
// out of the menu.
constexpr const char* kPrintTwo =
    "idle\nkey Enter\nidle\nkey Enter\nidle\n"
    "key b\nidle\nkey a\nidle\nkey d\nidle\nkey Esc\nidle\n"
    "key b\nidle\nkey d\nidle\nkey Esc\nidle\n"
    "key Esc\nidle\nkey Esc\nidle\n";
constexpr int kOverview = 4;  // article numbers: the menu's order
constexpr int kScrolling = 5;
const char* const kTitles[] = {"Programmierkurse - Kursübersicht",
                               "Programmierkurse - Laufschrift"};

// The text lines of article n as the viewer holds them: the lines after "EOC", each its first
// 65 characters (code page 437).
Lines ArticleLines(const fs::path& issue, int n) {
    qt_test::Bytes file =
        qt_test::readBytes(issue / "data" / ("NK96_" + std::to_string(n) + ".NKT"));
    platform::scrambleBytes(file, platform::dataKey());
    std::string text(file.begin(), file.end());
    text = text.substr(0, text.find('\x1A'));
    Lines lines;
    bool header = true;
    for (size_t at = 0; at < text.size();) {
        size_t end = std::min(text.find('\r', at), text.size());
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (at < text.size() && text[at] == '\n') ++at;
        if (header)
            header = line != "EOC";
        else
            lines.push_back(line.substr(0, 65));
    }
    return lines;
}

std::string Trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// A line with its blanks squeezed: pdftotext places words, not every blank.
std::string Words(const std::string& s) {
    std::istringstream in(s);
    std::string word, out;
    while (in >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

Lines Split(const std::string& text, char end) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line, end);) lines.push_back(line);
    return lines;
}

// Sets an environment variable for its lifetime (nullptr: unset).
class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

  private:
    std::string name_;
    std::optional<std::string> old_;
};

class SamplePrintout : public ::testing::Test {
  protected:
    qt_test::TempDir dir{"printing"};
    fs::path home = dir / "home";
    // No run may print into the real user's documents.
    EnvVar homeVar{"HOME", home.c_str()};
    EnvVar config{"XDG_CONFIG_HOME", nullptr};
    EnvVar documents{"XDG_DOCUMENTS_DIR", nullptr};
    fs::path issue = dir / "issue";
    std::vector<Lines> articles;

    void SetUp() override {
        fs::path sample = NK96_SAMPLE_ISSUE;
        if (!fs::exists(sample / "data" / "nk96menu.___"))
            GTEST_SKIP() << "the sample issue is not built: " << sample;
        fs::copy(sample, issue, fs::copy_options::recursive);
        articles = {ArticleLines(issue, kOverview), ArticleLines(issue, kScrolling)};
        ASSERT_EQ(articles[0].at(0),
                  "Kurs\x81"
                  "bersicht");
        ASSERT_GT(articles[1].size(), 20u);
    }

    // The script and the snapshots in the test's folder, the issue one folder down (the later
    // --drive-c counts).
    platform::RunResult PrintTo(const fs::path& printer) {
        std::vector<std::string> extra = {"--drive-c", issue.string()};
        if (!printer.empty()) extra.insert(extra.end(), {"--printer", printer.string()});
        platform::ProgramInfo nk96{"nk96", &shell::Main, platform::ErrorReport::TurboPascal, true};
        return qt_test::runHeadless(nk96, kPrintTwo, dir.path, extra);
    }

    // The lines of article i as a text printout has them.
    Lines TextJob(size_t i) const {
        Lines job;
        for (const std::string& line : articles[i])
            job.push_back(platform::cp437::toUtf8(Trimmed("       " + line)));
        return job;
    }
};

TEST_F(SamplePrintout, RawBytesAreTheLinesIndentedAndPaddedWithCrLf) {
    fs::path out = dir / "out.prn";
    auto r = PrintTo(out);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected;
    for (const Lines& article : articles)
        for (const std::string& line : article)
            expected += "       " + line + std::string(65 - line.size(), ' ') + "\r\n";
    EXPECT_EQ(qt_test::readText(out), expected);
    EXPECT_EQ(r.err, "");
}

TEST_F(SamplePrintout, TextHasOneJobPerArticleSeparatedByFormFeedsAcrossRuns) {
    fs::path out = dir / "out.txt";
    for (int run = 1; run <= 2; ++run) {
        auto r = PrintTo(out);
        ASSERT_EQ(r.status, 0) << r.err;
        Lines jobs = Split(qt_test::readText(out), '\f');
        ASSERT_EQ(jobs.size(), 2u * run);
        for (size_t j = 0; j < jobs.size(); ++j)
            EXPECT_EQ(Split(jobs[j], '\n'), TextJob(j % 2)) << "job " << j;
    }
    std::string text = qt_test::readText(out);
    EXPECT_NE(text.find("       Zu jedem Kursartikel gehört ein kleines Programm."),
              std::string::npos);
    EXPECT_NE(text.find("\n       ┌──────────────┬────"), std::string::npos);
    EXPECT_NE(text.find("│ TICKSCROLL   │ Laufschrift mit Timer    │ BASIC, Teil I  │\n"),
              std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

// The longest run of dark pixels along each column (or row) of a page.
std::vector<int> LongestRuns(const qt_test::GreyPage& p, bool columns) {
    int lines = columns ? p.width : p.height, length = columns ? p.height : p.width;
    std::vector<int> runs(static_cast<size_t>(lines));
    for (int i = 0; i < lines; ++i) {
        int run = 0, best = 0;
        for (int k = 0; k < length; ++k) {
            run = (columns ? p.dark(i, k) : p.dark(k, i)) ? run + 1 : 0;
            best = std::max(best, run);
        }
        runs[static_cast<size_t>(i)] = best;
    }
    return runs;
}

// How many separate groups of neighbouring lines have a run of at least `least` pixels.
int Groups(const std::vector<int>& runs, int least) {
    int groups = 0;
    for (size_t i = 0; i < runs.size(); ++i)
        if (runs[i] >= least && (i == 0 || runs[i - 1] < least)) ++groups;
    return groups;
}

TEST_F(SamplePrintout, PdfHoldsBothArticlesAndTheOverviewsTableIsWhole) {
    if (!qt_test::havePdfTools()) GTEST_SKIP() << qt_test::kNoPdfTools;
    fs::path out = dir / "out.pdf";
    auto r = PrintTo(out);
    ASSERT_EQ(r.status, 0) << r.err;
    int pages = 0;
    std::set<std::string> printed;
    for (const std::string& line : Split(qt_test::pdfText(out), '\n')) printed.insert(Words(line));
    for (size_t i = 0; i < articles.size(); ++i) {
        size_t n = (articles[i].size() + 65) / 66;  // 66 lines a page
        pages += static_cast<int>(n);
        std::string header = std::string(kTitles[i]) + " 1/" + std::to_string(n);
        EXPECT_TRUE(printed.count(Words(header))) << header;
        for (const std::string& line : TextJob(i))
            if (!Words(line).empty()) {
                EXPECT_TRUE(printed.count(Words(line))) << line;
            }
    }
    EXPECT_EQ(qt_test::pdfPages(out), pages);

    // The table of the overview: four vertical lines from its top to its bottom (more than
    // 13 printed lines: 15 % of the page), and three rules across it (half the page's width)
    // besides the header's.
    // (At 150 dpi the edges where two glyphs meet are dark; some lower resolutions smooth them
    // to a mid grey.)
    qt_test::GreyPage page = qt_test::pdfPage(out, 1, 150);
    ASSERT_TRUE(page.valid);
    EXPECT_GE(Groups(LongestRuns(page, true), page.height * 15 / 100), 4);
    EXPECT_GE(Groups(LongestRuns(page, false), page.width / 2), 4);

    // A second run makes a document of its own.
    ASSERT_EQ(PrintTo(out).status, 0);
    EXPECT_EQ(qt_test::pdfPages(dir / "out-2.pdf"), pages);
}

TEST_F(SamplePrintout, AHeadlessRunWithoutAPrinterFileKeepsNothingAndSaysSo) {
    auto r = PrintTo({});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(home));  // nobody's documents folder
    EXPECT_EQ(r.err,
              "nk96: the printout is not kept: no printer file was given (--printer FILE keeps "
              "it)\n");
}

}  // namespace
}  // namespace nk96::viewer
