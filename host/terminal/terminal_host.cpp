#include "host/terminal/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/wav_sink.h"
#include "host/terminal/terminal_codec.h"
#include "platform/core/runtime.h"
#include "platform/input/keyboard.h"
#include "platform/machine/program_runner.h"

namespace host {
namespace terminal {
namespace {

// A lone ESC is the Esc key when nothing follows it within this time.
constexpr Micros kEscTimeout = 50'000;
// Input is read ahead only this far: a program that reads one line of a long file leaves the
// rest unread.
constexpr size_t kQueueLimit = 256;
constexpr size_t kLineLimit = 1 << 16;
constexpr size_t kOutFlushAt = 1 << 16;

Micros steadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool writeAll(int fd, std::string_view s) {
    while (!s.empty()) {
        ssize_t n = ::write(fd, s.data(), s.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        s.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// ---- signals ----
// Handlers only write one byte into a pipe that the host reads at its next poll point; the
// terminal is put back directly only on the way out of a crash or into a suspension.

int g_signalPipe[2] = {-1, -1};

struct TtyState {
    int inFd = -1;
    int outFd = -1;
    termios saved{};
    termios raw{};
    volatile sig_atomic_t active = 0;
};
TtyState g_tty;

void notify(char c) {
    int saved = errno;
    if (g_signalPipe[1] >= 0) (void)!::write(g_signalPipe[1], &c, 1);
    errno = saved;
}

// The signal travels as its number, so that the program ends with 128 + it.
void onQuitSignal(int sig) {
    notify(static_cast<char>(sig));
}
void onResize(int) {
    notify('W');
}

constexpr char kLeaveSeq[] = "\x1b[0m\x1b[?25h\r\n";

void leaveRaw() {
    if (!g_tty.active) return;
    (void)!::write(g_tty.outFd, kLeaveSeq, sizeof kLeaveSeq - 1);
    tcsetattr(g_tty.inFd, TCSANOW, &g_tty.saved);
}

void onCrash(int sig) {
    leaveRaw();
    g_tty.active = 0;
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void onSuspend(int) {
    int saved = errno;
    if (g_tty.active) tcsetattr(g_tty.inFd, TCSANOW, &g_tty.saved);
    ::kill(::getpid(), SIGSTOP);
    // Continued: raw again, and the screen is drawn anew.
    if (g_tty.active) tcsetattr(g_tty.inFd, TCSANOW, &g_tty.raw);
    notify('W');
    errno = saved;
}

bool ensureSignalPipe() {
    if (g_signalPipe[0] >= 0) return true;
    if (::pipe(g_signalPipe) != 0) return false;
    for (int fd : g_signalPipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

void install(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

// ---- the common part of both hosts: clock, key queue, signals ----

class StreamHost : public Host {
  public:
    StreamHost(int inFd, bool handleSignals)
        : inFd_(inFd), signals_(handleSignals), eof_(inFd < 0) {
        start_ = steadyMicros();
        if (signals_ && ensureSignalPipe()) {
            install(SIGINT, onQuitSignal);
            install(SIGTERM, onQuitSignal);
            install(SIGHUP, onQuitSignal);
        } else {
            signals_ = false;
        }
    }
    ~StreamHost() override {
        if (signals_)
            for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, SIG_DFL);
    }

    bool realTime() const override { return true; }
    Micros clock() override { return steadyMicros() - start_; }
    void present(const Frame&) override {}  // frames are never shown here
    AudioSink& audio() override { return audio_; }
    bool inputEnded() const override { return eof_ && queue_.empty(); }

    void pollEvents(std::vector<Event>& out) override {
        drainSignals(out);
        if (!eof_ && queue_.size() < kQueueLimit) readInput();
        deliver(out);
    }

  protected:
    // Reads what is there (blocking not at all); calls take() with the bytes or, at the end
    // of input, with an empty view and `ended`.
    void readInput() {
        pollfd p{inFd_, POLLIN, 0};
        while (!eof_ && queue_.size() < kQueueLimit && ::poll(&p, 1, 0) > 0) {
            std::array<char, 4096> buf;
            ssize_t n = ::read(inFd_, buf.data(), buf.size());
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
            if (n <= 0) {
                eof_ = true;
                take({}, true);
                if (n < 0) platform::runError(161);  // device read fault
                return;
            }
            take(std::string_view(buf.data(), static_cast<size_t>(n)), false);
        }
    }
    virtual void take(std::string_view bytes, bool ended) = 0;
    virtual void signalled(char c, std::vector<Event>& out) {
        if (c == SIGINT || c == SIGTERM || c == SIGHUP) {
            Event quit{Event::Type::Quit};
            quit.signal = c;
            out.push_back(quit);
        }
    }

    // Keys go into the BIOS buffer only as far as it has room, so that nothing read from a
    // pipe is lost while the program is busy.
    int room() const { return keyboard::Buffer::kCapacity - keyboard::buffer().size(); }
    void deliver(std::vector<Event>& out) {
        for (int n = room(); n > 0 && !queue_.empty(); --n) {
            Event e;
            e.type = Event::Type::Key;
            e.ch = queue_.front().ch;
            e.scan = queue_.front().scan;
            out.push_back(e);
            queue_.pop_front();
        }
    }

    // Blocks in poll() on the input and the signal pipe.
    void waitFor(Micros timeout, bool wantInput) {
        std::array<pollfd, 2> fds{};
        int n = 0;
        if (signals_) fds[n++] = {g_signalPipe[0], POLLIN, 0};
        if (wantInput && !eof_ && queue_.size() < kQueueLimit) fds[n++] = {inFd_, POLLIN, 0};
        int ms = timeout <= 0 ? 0 : static_cast<int>((timeout + 999) / 1000);
        ::poll(fds.data(), static_cast<nfds_t>(n), ms);
    }

    void drainSignals(std::vector<Event>& out) {
        if (!signals_) return;
        char c;
        while (::read(g_signalPipe[0], &c, 1) == 1) signalled(c, out);
    }

    int inFd_;
    bool signals_;
    bool eof_;
    std::deque<Keystroke> queue_;

  private:
    Micros start_ = 0;
    headless::SilentSink audio_;
};

// ---- plain mode: a pipe or a file ----

class PipeHost final : public StreamHost {
  public:
    PipeHost(int inFd, Sink sink, bool handleSignals)
        : StreamHost(inFd, handleSignals), sink_(std::move(sink)) {
        out_.reserve(kOutFlushAt + 1024);
    }
    ~PipeHost() override {
        if (!broken_ && !out_.empty() && !sink_(out_))
            writeAll(2, "cannot write the rest of the output\n");
    }

    void flush() override { flushOut(); }

    void pollEvents(std::vector<Event>& out) override {
        flushOut();  // what the program wrote goes out at its next poll point
        StreamHost::pollEvents(out);
    }

    // Nothing of the screen is shown here. Saying "text" spares the machine rendering frames
    // that nobody sees; presentText then ignores them.
    bool showsText() const override { return true; }
    void presentText(std::span<const uint8_t>, int, int) override {}

    bool takesTeletype() const override { return true; }
    void teletype(std::string_view bytes) override {
        // The output is gone; what follows is the error report, which the machine also puts
        // on standard error.
        if (broken_) return;
        tty_.write(bytes, out_);
        if (out_.size() >= kOutFlushAt) flushOut();
    }

    void waitEvent(Micros timeout) override {
        flushOut();
        if (!queue_.empty() && room() > 0) return;
        waitFor(timeout, true);
    }

  private:
    void flushOut() {
        if (out_.empty() || broken_) return;
        bool ok = sink_(out_);
        out_.clear();
        if (!ok) {
            broken_ = true;
            platform::runError(160);  // device write fault
        }
    }

    void take(std::string_view bytes, bool ended) override {
        for (char c : bytes) {
            if (c == '\n') {
                line();
            } else {
                line_ += c;
                if (line_.size() >= kLineLimit) line();
            }
        }
        if (ended && !line_.empty()) line();  // a last line without its line end
    }
    void line() {
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        std::vector<Keystroke> keys;
        typeLine(line_, keys);
        queue_.insert(queue_.end(), keys.begin(), keys.end());
        line_.clear();
    }

    Sink sink_;
    Teletype tty_;
    std::string out_;
    std::string line_;
    bool broken_ = false;
};

// ---- ANSI mode: a terminal ----

class AnsiHost final : public StreamHost {
  public:
    AnsiHost(int inFd, int outFd, bool handleSignals)
        : StreamHost(inFd, handleSignals), outFd_(outFd) {
        if (signals_ && ::isatty(inFd) && tcgetattr(inFd, &g_tty.saved) == 0) {
            g_tty.inFd = inFd;
            g_tty.outFd = outFd;
            g_tty.raw = g_tty.saved;
            // No line editing, no echo; Ctrl+C and Ctrl+Z keep their signals.
            g_tty.raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
            g_tty.raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
            g_tty.raw.c_cc[VMIN] = 1;
            g_tty.raw.c_cc[VTIME] = 0;
            if (tcsetattr(inFd, TCSANOW, &g_tty.raw) == 0) {
                g_tty.active = 1;
                ownsTty_ = true;
                for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) install(sig, onCrash);
                install(SIGTSTP, onSuspend);
            }
        }
        if (signals_) install(SIGWINCH, onResize);
        std::string s = "\x1b[0m\x1b[H\x1b[2J\x1b[?25h";
        screen_.cleared();
        writeAll(outFd_, s);
    }

    ~AnsiHost() override {
        leave();
        if (ownsTty_) {
            for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTSTP})
                std::signal(sig, SIG_DFL);
        }
        if (signals_) std::signal(SIGWINCH, SIG_DFL);
    }

    // The end of input ends the program, and the machine says so on stderr, which is this
    // terminal too: leave it first (the machine has shown the last screen), so the note lands
    // below.
    bool inputEnded() const override {
        if (!StreamHost::inputEnded()) return false;
        const_cast<AnsiHost&>(*this).leave();
        return true;
    }
    bool showsText() const override { return true; }
    void presentText(std::span<const uint8_t> cells, int cursorRow, int cursorCol) override {
        if (cells.size() < last_.size()) return;
        std::copy_n(cells.begin(), last_.size(), last_.begin());
        cursorRow_ = cursorRow;
        cursorCol_ = cursorCol;
        draw();
    }

    void pollEvents(std::vector<Event>& out) override {
        StreamHost::pollEvents(out);
        if (decoder_.pending() && (eof_ || steadyMicros() - lastByte_ >= kEscTimeout)) {
            std::vector<Keystroke> keys;
            decoder_.timeout(keys);
            queue_.insert(queue_.end(), keys.begin(), keys.end());
            deliver(out);
        }
    }

    void waitEvent(Micros timeout) override {
        if (!queue_.empty() && room() > 0) return;
        if (decoder_.pending())
            timeout =
                std::min(timeout, std::max<Micros>(0, lastByte_ + kEscTimeout - steadyMicros()));
        waitFor(timeout, true);
    }

  private:
    // Puts the cursor below what the program left on the screen, the terminal back as it was.
    void leave() {
        if (left_) return;
        left_ = true;
        int below = std::max(screen_.lastUsedRow() + 1, cursorRow_ + (cursorCol_ > 0 ? 1 : 0));
        std::string s = "\x1b[0m";
        if (below < 25) {
            s += "\x1b[" + std::to_string(below + 1) + ";1H";
        } else {
            s += "\x1b[25;1H\r\n";
        }
        s += "\x1b[?25h";
        writeAll(outFd_, s);
        if (ownsTty_) {
            g_tty.active = 0;
            tcsetattr(g_tty.inFd, TCSANOW, &g_tty.saved);
        }
    }

    void draw() {
        if (left_) return;  // the program has ended; the terminal belongs to the shell again
        std::string s;
        screen_.update(last_, cursorRow_, cursorCol_, s);
        if (!s.empty()) writeAll(outFd_, s);
    }

    void take(std::string_view bytes, bool ended) override {
        std::vector<Keystroke> keys;
        decoder_.feed(bytes, keys);
        if (ended) decoder_.timeout(keys);
        queue_.insert(queue_.end(), keys.begin(), keys.end());
        lastByte_ = steadyMicros();
    }

    void signalled(char c, std::vector<Event>& out) override {
        if (c == 'W') {  // resized or resumed: draw everything anew
            writeAll(outFd_, "\x1b[0m\x1b[H\x1b[2J");
            screen_.cleared();
            draw();
            return;
        }
        StreamHost::signalled(c, out);
    }

    int outFd_;
    bool ownsTty_ = false;
    bool left_ = false;
    AnsiScreen screen_;
    KeyDecoder decoder_;
    Micros lastByte_ = 0;
    std::array<uint8_t, 4000> last_{};
    int cursorRow_ = 0, cursorCol_ = 0;
};

}  // namespace

std::unique_ptr<Host> makePipeHost(int inFd, Sink out, bool handleSignals) {
    return std::make_unique<PipeHost>(inFd, std::move(out), handleSignals);
}

std::unique_ptr<Host> makeAnsiHost(int inFd, int outFd, bool handleSignals) {
    return std::make_unique<AnsiHost>(inFd, outFd, handleSignals);
}

Sink fdSink(int fd) {
    return [fd](std::string_view s) { return writeAll(fd, s); };
}

platform::RunResult runThroughPipe(const platform::ProgramInfo& info, std::string_view input,
                                   Sink out) {
    // The input lies in an unnamed temporary file: any size, and its end is the end of input.
    std::FILE* f = std::tmpfile();
    if (!f) return {1, {}, "cannot create a temporary file\n"};
    std::fwrite(input.data(), 1, input.size(), f);
    std::fflush(f);
    std::rewind(f);
    platform::ProgramInfo console = info;
    console.console = true;
    std::ostringstream outText, errText;
    platform::RunResult r;
    auto plan = platform::planRun({}, console, outText, errText);
    if (auto* status = std::get_if<int>(&plan)) {
        r.status = *status;
    } else {
        auto host = makePipeHost(::fileno(f), std::move(out));
        r.status = platform::runOnHost(std::get<platform::RunPlan>(plan), console, *host, outText,
                                       errText, false);
    }
    std::fclose(f);
    r.out = outText.str();
    r.err = errText.str();
    return r;
}

platform::RunResult runThroughPipe(const platform::ProgramInfo& info, std::string_view input) {
    std::string collected;
    platform::RunResult r = runThroughPipe(info, input, [&](std::string_view s) {
        collected += s;
        return true;
    });
    r.out = std::move(collected);
    return r;
}

}  // namespace terminal

std::unique_ptr<Host> openTerminalHost(const platform::Options& options) {
    using namespace terminal;
    // With a script, the script is the input: standard input is not read.
    int in = options.script.empty() ? STDIN_FILENO : -1;
    const char* term = std::getenv("TERM");
    bool dumb = term && std::strcmp(term, "dumb") == 0;
    if (::isatty(STDOUT_FILENO) && !dumb) return makeAnsiHost(in, STDOUT_FILENO, true);
    return makePipeHost(in, fdSink(STDOUT_FILENO), true);
}

}  // namespace host
