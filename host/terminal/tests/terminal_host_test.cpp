#include "host/terminal/terminal_host.h"
#include "host/launcher/launcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/console/console.h"
#include "platform/console/crt_runtime.h"
#include "platform/core/cp437.h"
#include "platform/core/pstring.h"

namespace {

using host::terminal::runThroughPipe;

platform::PString g_name;

void Greeter() {
    crt::init();
    crt::writeText("Name? ");
    crt::readLn(g_name);
    crt::writeText("Grüß Dich, ");
    crt::writeLn(g_name);
    crt::done();
}
const platform::ProgramInfo kGreeter{"greeter", &Greeter, platform::ErrorReport::TurboPascal, false,
                                     true};

TEST(PipeHost, LinesInUtf8LinesOut) {
    struct Case {
        const char* input;
        const char* name;  // code page 437
        const char* out;
    };
    const Case cases[] = {
        {"Jo\n", "Jo", "Name? Jo\nGrüß Dich, Jo\n"},
        {"Jo\r\nrest\n", "Jo", "Name? Jo\nGrüß Dich, Jo\n"},  // CR LF lines; the rest unread
        {"Jo", "Jo", "Name? Jo\nGrüß Dich, Jo\n"},            // no line end at the end
        {"ß ü\n", "\xE1 \x81", "Name? ß ü\nGrüß Dich, ß ü\n"},
        {"a€b\n", "ab", "Name? ab\nGrüß Dich, ab\n"},  // no code page 437 form: not typed
        {"\n", "", "Name? \nGrüß Dich, \n"},
    };
    for (const Case& c : cases) {
        auto r = runThroughPipe(kGreeter, c.input);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(g_name.str(), c.name) << c.input;
        EXPECT_EQ(r.out, c.out) << c.input;
    }
}

TEST(PipeHost, TheEndOfInputEndsAProgramWaitingForIt) {
    auto r = runThroughPipe(kGreeter, "");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "Name? ");  // what was written before the wait is out
    EXPECT_NE(r.err.find("standard input has ended"), std::string::npos) << r.err;
}

void SlowReader() {
    crt::init();
    console::delay(30);  // busy: the keyboard buffer holds only 15 keys meanwhile
    crt::readLn(g_name);
    crt::done();
}

TEST(PipeHost, NothingIsLostWhileTheProgramIsBusy) {
    std::string line(200, 'x');
    line[199] = 'y';
    auto r = runThroughPipe({"slow", &SlowReader}, line + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(g_name.str(), line);
}

void Faulty() {
    crt::init();
    crt::write("12345");
    crt::checkRange(0, 1, 10);
}

TEST(PipeHost, RunTimeErrorsAppearAfterThePendingOutput) {
    auto r = runThroughPipe({"faulty", &Faulty}, "");
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.out.rfind("12345Runtime error 201 at ", 0), 0u) << r.out;
}

TEST(PipeHost, AnOutputThatCannotBeWrittenIsADeviceWriteFault) {
    auto r = runThroughPipe(kGreeter, "Jo\n", [](std::string_view) { return false; });
    EXPECT_EQ(r.status, 160);
}

// Programs that end without waiting for input: their whole output is still held back when they
// end. If it cannot be written (a full disk, a closed pipe), the run time's I/O error ends them
// with its report on stderr, never status 0.
void WritesAndEnds() {
    crt::init();
    crt::writeLn("Ergebnis");
    crt::done();
}
void PrintsAndEnds() {
    console::writeLn("Ergebnis");
}

TEST(PipeHost, FinalOutputThatCannotBeWrittenEndsWithTheIoError) {
    struct Case {
        platform::ProgramInfo program;
        const char* report;
    };
    for (const Case& c : {
             Case{{"crt", &WritesAndEnds, platform::ErrorReport::TurboPascal, false, true},
                  "crt: Runtime error 160 at "},
             Case{{"basic", &PrintsAndEnds, platform::ErrorReport::Basic, false, true},
                  "basic: Error 160 at pgm-ctr: "},
         }) {
        auto r = runThroughPipe(c.program, "", [](std::string_view) { return false; });
        EXPECT_EQ(r.status, 160) << c.program.name;
        EXPECT_NE(r.err.find(c.report), std::string::npos) << r.err;
        std::string written;
        auto ok = runThroughPipe(c.program, "", [&](std::string_view s) {
            written += s;
            return true;
        });
        EXPECT_EQ(ok.status, 0) << ok.err;
        EXPECT_EQ(written, "Ergebnis\n");
    }
}

int g_signal = SIGINT;

void Interrupted() {
    crt::init();
    crt::writeLn("vorher");
    std::raise(g_signal);  // as Ctrl+C in the terminal, or a kill
    crt::readLn(g_name);
    crt::writeLn("nachher");
    crt::done();
}

// Ctrl+C, SIGTERM and SIGHUP switch the PC off as closing the window does, and the program ends
// with the shell's 128 + signal.
TEST(PipeHost, SignalsEndTheProgramWithTheirConventionalStatus) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        g_signal = sig;
        std::string out;
        auto pipe = host::terminal::makePipeHost(
            -1,
            [&](std::string_view s) {
                out += s;
                return true;
            },
            true);
        auto r = host::runForTest(
            {}, {"interrupted", &Interrupted, platform::ErrorReport::TurboPascal, false, true},
            std::move(pipe));
        EXPECT_EQ(r.status, 128 + sig) << r.err;
        EXPECT_EQ(out, "vorher\n");
    }
}

std::string readAll(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

// What a terminal shows after `ansi`: cursor positions and text only (colours are ignored).
std::vector<std::string> playAnsi(const std::string& ansi) {
    std::vector<std::u32string> screen(25, std::u32string(80, U' '));
    int row = 0, col = 0;
    for (size_t i = 0; i < ansi.size();) {
        if (ansi[i] == '\x1b') {
            size_t end = ansi.find_first_of("ABCDHJKmlh", i + 2);
            std::string params = ansi.substr(i + 2, end - i - 2);
            if (ansi[end] == 'H') {
                int r = 1, c = 1;
                std::sscanf(params.c_str(), "%d;%d", &r, &c);
                row = r - 1;
                col = c - 1;
            } else if (ansi[end] == 'J') {
                screen.assign(25, std::u32string(80, U' '));
            }
            i = end + 1;
            continue;
        }
        auto c = platform::cp437::decodeUtf8(ansi, i);
        if (!c) break;
        if (*c == '\r')
            col = 0;
        else if (*c == '\n')
            ++row;
        else if (row < 25 && col < 80)
            screen[row][col++] = *c;
    }
    std::vector<std::string> rows;
    for (auto& r : screen) {
        std::string s;
        for (char32_t c : r) platform::cp437::appendUtf8(s, c);
        s.erase(s.find_last_not_of(' ') + 1);
        rows.push_back(s);
    }
    return rows;
}

TEST(AnsiHost, DrawsTheScreenAndReadsKeys) {
    std::FILE* ansiIn = std::tmpfile();
    std::FILE* ansiOut = std::tmpfile();
    ASSERT_TRUE(ansiIn && ansiOut);
    std::fputs("\x1b[Ab\xc3\xbc\x7f\xc3\x9f\r", ansiIn);  // Up, b, ü, Backspace, ß, Enter
    std::fflush(ansiIn);
    std::rewind(ansiIn);
    auto r = host::runForTest({}, kGreeter,
                              host::terminal::makeAnsiHost(fileno(ansiIn), fileno(ansiOut)));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(g_name.str(), "b\xE1");
    std::string out = readAll(ansiOut);
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);  // cleared first
    auto rows = playAnsi(out);
    EXPECT_EQ(rows[0], "Name? bß");
    EXPECT_EQ(rows[1], "Grüß Dich, bß");
    // At the end the cursor stands on the row after the program's last line.
    EXPECT_TRUE(out.ends_with("\x1b[0m\x1b[3;1H\x1b[?25h")) << out;
    std::fclose(ansiIn);
    std::fclose(ansiOut);
}

}  // namespace
