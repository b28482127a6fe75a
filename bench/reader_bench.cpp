// The reader where its speed shows, each figure against a reference measured in the same run, so
// that the ratios hold on a noisy machine:
//   - the planar screen turned into an RGBA frame, against a plain copy of a 640x480 RGBA frame
//     (goal: within 3x);
//   - one smooth-scroll step of a 27-line coloured article view (DrawArticleWindow '+'), against
//     that frame conversion (goal: cheaper than one conversion);
//   - DecodeDataFile over a 1 MB file, against copying the file through the same DOS file layer
//     in the same blocks (goal: within 1.5x);
//   - the sample issue's main-screen picture loaded onto the screen (ShowScreenPicture), against
//     reading its file in the loader's chunks (goal: within 3x);
//   - the reader's start from the DOS prompt to the root menu, headless, with a script that
//     dismisses the title and the imprint at once: the process's CPU time in milliseconds (the
//     deliberate waits pass on the virtual clock and cost no real time).
// The figures are CPU time per operation, the median of the repetitions; the summary at the
// end prints the ratios and their goals.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/core/data_scramble.h"
#include "platform/core/pstring.h"
#include "platform/core/runtime.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_system.h"
#include "platform/gfx/graph.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/machine/program_runner.h"
#include "platform/vga/frame.h"
#include "platform/vga/vga_adapter.h"
#include "reader/menu/menu_file.h"
#include "reader/menu/menu_panels.h"
#include "reader/screen/mouse_cursor.h"
#include "reader/screen/text_drawing.h"
#include "reader/shell/data_files.h"
#include "reader/shell/program_flow.h"
#include "reader/shell/screen_effects.h"
#include "reader/shell/screen_picture.h"
#include "reader/shell/shell_state.h"
#include "reader/viewer/article_window.h"
#include "reader/viewer/viewer_commands.h"
#include "testing/files.h"
#include "testing/headless.h"
#include "testing/temp_dir.h"
#include "testing/test_pc.h"

namespace {

namespace fs = std::filesystem;
using platform::PString;

// ---- A drive folder with a copy of the sample issue, and the PC without a program run ----

struct Drive {
    qt_test::TempDir folder{"bench"};
    fs::path root = folder.path;
    Drive() {
        fs::copy(fs::path(QT_ISSUE_DIR) / "data", root / "data", fs::copy_options::recursive);
    }
};

Drive& drive() {
    static Drive d;
    return d;
}

// 640x480 in 16 colours through the graphics library, as the reader sets it up.
bool planarScreen() {
    if (gfx::registerBgiDriver(gfx::egaVgaDriver()) < 0) return false;
    int driver = gfx::VGA, mode = gfx::VGAHi;
    gfx::initGraph(driver, mode, PString());
    return gfx::graphResult() == gfx::grOk;
}

void resetReader() {
    nk96::shell::ResetShellState();
    nk96::shell::ResetTextWindow();
    nk96::screen::ResetMouseCursorState();
    nk96::screen::ResetTextState();
    nk96::menu::ResetMenuFileState();
    nk96::menu::ResetPanelData();
    nk96::viewer::ResetViewer();
}

// ---- Frames ----

void FrameCopy(benchmark::State& state) {
    vga::Frame from, to;
    from.width = to.width = 640;
    from.height = to.height = 480;
    from.pixels.assign(640 * 480, 0xFF102030u);
    to.pixels.assign(640 * 480, 0);
    for (auto _ : state) {
        std::copy(from.pixels.begin(), from.pixels.end(), to.pixels.begin());
        benchmark::DoNotOptimize(to.pixels.data());
        benchmark::ClobberMemory();
    }
}

void PlanarFrame(benchmark::State& state) {
    vga::Adapter a;
    a.setMode(vga::Mode::Planar16);
    std::mt19937 rng(96);
    for (int k = 0; k < 4; ++k)
        for (uint8_t& b : a.plane(k)) b = static_cast<uint8_t>(rng());
    a.touch();
    vga::Frame frame;
    a.render(frame, 0);
    for (auto _ : state) {
        a.render(frame, 0);
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
}

// ---- The article view ----

// The sample article with the most markup entries among those longer than the view.
uint16_t busiestArticle() {
    uint16_t best = 0;
    size_t bestMarkup = 0;
    for (const auto& e : fs::directory_iterator(drive().root / "data")) {
        std::string name = e.path().filename().string();
        if (name.rfind("NK96_", 0) != 0 || e.path().extension() != ".NKT") continue;
        std::vector<uint8_t> bytes = qt_test::readBytes(e.path());
        platform::scrambleBytes(bytes, platform::dataKey());
        std::string text(bytes.begin(), bytes.end());
        size_t eoc = text.find("EOC\r\n");
        if (eoc == std::string::npos) continue;
        size_t markup = static_cast<size_t>(std::count(text.begin(), text.begin() + eoc, '\n'));
        size_t lines = static_cast<size_t>(std::count(text.begin() + eoc + 5, text.end(), '\n'));
        if (lines > 40 && markup >= bestMarkup) {
            bestMarkup = markup;
            best = static_cast<uint16_t>(std::stoi(name.substr(5)));
        }
    }
    return best;
}

void SmoothScrollStep(benchmark::State& state) {
    resetReader();
    qt_test::TestPc pc(drive().root);
    if (!planarScreen()) return state.SkipWithError("no graphics");
    nk96::screen::LoadRomFont();
    nk96::shell::SmoothScroll = 1;
    nk96::shell::ColourMarkup = 1;
    nk96::viewer::ViewerState v;
    v.ArticleNumber = busiestArticle();
    v.Title = PString("Benchmark");
    if (v.ArticleNumber == 0 || !nk96::viewer::LoadArticle(v))
        return state.SkipWithError("no sample article to show");
    if (v.WindowLines != 27) return state.SkipWithError("the article is shorter than the view");
    nk96::viewer::ShowFirstView(v);
    state.counters["markup"] = v.MarkupCount;
    for (auto _ : state) {
        if (v.LastLine >= static_cast<uint16_t>(v.LineCount)) {
            // Back to the first view without drawing it: the step below draws every line.
            v.FirstLine = 0;
            v.LastLine = v.WindowLines;
            v.PixelOffset = 14;
        }
        nk96::viewer::DrawArticleWindow(v, '+');
    }
    for (int16_t i = 1; i <= v.LineCount; ++i)
        dos::free(v.Lines[static_cast<uint16_t>(i)], nk96::viewer::kLineBlockSize);
    nk96::shell::CloseTextWindow();
    resetReader();
}

// ---- Data files ----

constexpr size_t kBigFileSize = 1 << 20;

void putBigFile() {
    static bool done = false;
    if (done) return;
    qt_test::Bytes bytes(kBigFileSize);
    std::mt19937 rng(1996);
    for (uint8_t& c : bytes) c = static_cast<uint8_t>(rng());
    qt_test::writeBytes(drive().root / "data" / "big.nkg", bytes);
    done = true;
}

void CopyThroughDos(benchmark::State& state) {
    putBigFile();
    qt_test::TestPc pc(drive().root);
    for (auto _ : state) {
        dos::File in, out;
        dos::assign(in, "data\\big.nkg");
        dos::reset(in, 1);
        dos::assign(out, "data\\copy.dat");
        dos::rewrite(out, 1);
        uint8_t buffer[platform::kScrambleBlock];
        for (;;) {
            uint16_t n = 0;
            dos::blockRead(in, buffer, sizeof buffer, n);
            if (n == 0) break;
            dos::blockWrite(out, buffer, n);
        }
        dos::close(in);
        dos::close(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigFileSize));
}

void DecodeDataFile(benchmark::State& state) {
    putBigFile();
    qt_test::TestPc pc(drive().root);
    for (auto _ : state)
        nk96::shell::DecodeDataFile(PString("data\\big.nkg"), nk96::shell::DataKey);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigFileSize));
}

// ---- The main-screen picture ----

void ReadPictureFile(benchmark::State& state) {
    qt_test::TestPc pc(drive().root);
    nk96::shell::DecodeDataFile(PString("data\\main96.nkg"), nk96::shell::DataKey);
    std::vector<uint8_t> chunk(5000);
    size_t total = 0;
    for (auto _ : state) {
        dos::Handle h = 0;
        if (dos::open(nk96::shell::ScratchFile.view(), dos::Access::Read, h) != 0)
            return state.SkipWithError("the picture does not open");
        size_t n = 0;
        total = 0;
        while (dos::read(h, chunk, n) == 0 && n > 0) total += n;
        dos::close(h);
        benchmark::DoNotOptimize(chunk.data());
    }
    state.counters["bytes"] = static_cast<double>(total);
}

void ShowScreenPicture(benchmark::State& state) {
    resetReader();
    qt_test::TestPc pc(drive().root);
    if (!planarScreen()) return state.SkipWithError("no graphics");
    nk96::shell::DecodeDataFile(PString("data\\main96.nkg"), nk96::shell::DataKey);
    for (auto _ : state) nk96::shell::ShowScreenPicture(nk96::shell::ScratchFile);
    resetReader();
}

// ---- Start-up to the root menu ----

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double g_cpuAtMenu = 0;

// The reader's Main up to its menu loop: the start-up leaves the root menu on the screen.
void StartToRootMenu() {
    nk96::shell::StartUp();
    g_cpuAtMenu = processCpuMs();
    dos::exit(0);
}

void StartUpToMenu(benchmark::State& state) {
    fs::path script = drive().root / "startup.txt";
    // A key at the title picture and one at the imprint box, each as soon as it is waited for.
    qt_test::writeText(script, "key Space\nkey Space\n");
    std::vector<std::string> args{"--headless",   "--drive-c",           drive().root.string(),
                                  "--snapshots",  drive().root.string(), "--script",
                                  script.string()};
    double total = 0;
    for (auto _ : state) {
        resetReader();
        g_cpuAtMenu = 0;
        double start = processCpuMs();
        platform::RunResult r = qt_test::runProgram(
            args, platform::ProgramInfo{"nk96", &StartToRootMenu,
                                        platform::ErrorReport::TurboPascal, false, false});
        if (r.status != 0 || g_cpuAtMenu == 0) {
            state.SkipWithError(("the start did not reach the menu: " + r.err).c_str());
            break;
        }
        total += g_cpuAtMenu - start;
    }
    resetReader();
    state.counters["cpu_ms"] = total / static_cast<double>(state.iterations());
}

// ---- Registration and the summary ----

BENCHMARK(FrameCopy)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(PlanarFrame)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(SmoothScrollStep)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(CopyThroughDos)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(DecodeDataFile)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(ReadPictureFile)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(ShowScreenPicture)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(StartUpToMenu)->Iterations(3)->Repetitions(3)->DisplayAggregatesOnly(true);

// Keeps the median of every benchmark (CPU time in nanoseconds, and its counters).
class Collector : public benchmark::ConsoleReporter {
  public:
    struct Figure {
        double ns = 0;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Figure> figures;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            Figure f;
            f.ns = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
            for (const auto& [name, c] : r.counters) f.counters[name] = c.value;
            Figure& kept = figures[r.run_name.function_name];
            // A median when there are repetitions, else the single run.
            if (r.run_type == Run::RT_Aggregate || kept.ns == 0) kept = f;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void printSummary(const Collector& c) {
    auto ns = [&](const char* name) {
        auto it = c.figures.find(name);
        return it == c.figures.end() ? 0.0 : it->second.ns;
    };
    std::printf("\nFigures (CPU time, median of the repetitions):\n");
    auto ratio = [&](const char* what, const char* subject, const char* reference, double goal,
                     const char* goalText) {
        double s = ns(subject), r = ns(reference);
        if (s == 0 || r == 0) {
            std::printf("  %-58s  not measured\n", what);
            return;
        }
        double q = s / r;
        std::printf("  %-58s %7.2fx  (%.1f us / %.1f us; goal %s: %s)\n", what, q, s / 1e3, r / 1e3,
                    goalText, q <= goal ? "met" : "MISSED");
    };
    ratio("planar screen -> RGBA frame vs 640x480 frame copy", "PlanarFrame", "FrameCopy", 3.0,
          "within 3x");
    ratio("smooth-scroll step, 27 coloured lines vs frame conversion", "SmoothScrollStep",
          "PlanarFrame", 1.0, "below 1x");
    ratio("DecodeDataFile 1 MB vs copy through the DOS layer", "DecodeDataFile", "CopyThroughDos",
          1.5, "within 1.5x");
    ratio("main-screen picture onto the screen vs reading its file", "ShowScreenPicture",
          "ReadPictureFile", 3.0, "within 3x");
    auto it = c.figures.find("StartUpToMenu");
    if (it != c.figures.end() && it->second.counters.count("cpu_ms"))
        std::printf("  %-58s %7.1f ms of CPU\n", "start-up from the DOS prompt to the root menu",
                    it->second.counters.at("cpu_ms"));
    else
        std::printf("  %-58s  not measured\n", "start-up from the DOS prompt to the root menu");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    printSummary(collector);
    benchmark::Shutdown();
    return 0;
}
