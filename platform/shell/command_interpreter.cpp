#include "platform/shell/command_interpreter.h"

#include <vector>

#include "platform/core/runtime.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_system.h"

namespace shell {
namespace {

constexpr std::string_view kCrLf = "\r\n";

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// Characters that end a file name in a redirection.
bool endsRedirectName(char c) {
    return blank(c) || c == '<' || c == '>' || c == '|';
}

struct Redirections {
    std::string input;
    std::string output;
    bool append = false;
    bool hasInput = false;
    bool hasOutput = false;
};

// Takes the redirections out of one command of a pipe, as COMMAND.COM does before it looks
// at the command: what remains is the command with its arguments.
std::string takeRedirections(std::string_view text, Redirections& r) {
    std::string rest;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '<' && c != '>') {
            rest += c;
            ++i;
            continue;
        }
        bool out = c == '>';
        bool append = out && i + 1 < text.size() && text[i + 1] == '>';
        i += append ? 2 : 1;
        while (i < text.size() && blank(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !endsRedirectName(text[i])) ++i;
        std::string name(text.substr(start, i - start));
        if (out) {
            // The last one counts, as each one replaces the handle of the one before.
            r.output = std::move(name);
            r.append = append;
            r.hasOutput = true;
        } else {
            r.input = std::move(name);
            r.hasInput = true;
        }
        rest += ' ';
    }
    return rest;
}

// The file a command's output is redirected to, opened before the command runs (so that even
// a command that fails leaves it behind, as under DOS).
struct OutputFile {
    dos::Handle handle = 0;
    bool open = false;

    bool openFor(const std::string& name, bool append) {
        dos::System& d = dos::system();
        if (append && d.open(name, dos::Access::Write, handle) == dos::kOk) {
            uint32_t at = 0;
            d.seek(handle, 0, dos::Origin::End, at);
        } else if (d.create(name, handle) != dos::kOk) {
            return false;
        }
        open = true;
        return true;
    }
    void write(std::string_view text) {
        size_t written = 0;
        auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        if (!bytes.empty()) dos::system().write(handle, bytes, written);
    }
    ~OutputFile() {
        if (open) dos::system().close(handle);
    }
};

bool inputExists(const std::string& name) {
    dos::System& d = dos::system();
    dos::Handle h = 0;
    if (name.empty() || d.open(name, dos::Access::Read, h) != dos::kOk) return false;
    d.close(h);
    return true;
}

// The command word: letters up to the first character that ends an internal command's name.
bool isCommandEnd(char c) {
    return blank(c) || std::string_view("/,;=+.\\[]\"").find(c) != std::string_view::npos;
}

// Runs one command of a pipe; its standard output is appended to `out`.
void runCommand(std::string_view text, std::string& out, const ConsoleSink& console) {
    size_t i = 0;
    while (i < text.size() && blank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !isCommandEnd(text[i])) ++i;
    std::string name = dos::upperCase(text.substr(start, i - start));
    std::string_view args = text.substr(i);
    if (name.empty() && args.find_first_not_of(" \t") == std::string_view::npos) return;
    if (name == "DIR") {
        dir(args, out);
    } else if (name.size() == 2 && name[1] == ':' &&
               args.find_first_not_of(" \t") == std::string_view::npos) {
        // Changing to drive C: changes nothing; the machine has no other drive.
        if (name[0] != 'C') console(std::string("Invalid drive specification") += kCrLf);
    } else {
        // Programs are never searched for or started: nothing on the drive is run.
        console(std::string("Bad command or file name") += kCrLf);
    }
}

}  // namespace

uint16_t exec(std::string_view program, std::string_view commandTail, const ConsoleSink& console) {
    platform::work();
    size_t cut = program.find_last_of("\\/:");
    std::string file =
        dos::upperCase(cut == std::string_view::npos ? program : program.substr(cut + 1));
    if (file != "COMMAND.COM") return dos::kErrFileNotFound;
    run(commandTail.substr(0, kMaxCommandTail), console);
    return dos::kOk;
}

void run(std::string_view commandTail, const ConsoleSink& console) {
    // Switches before /C (such as /E:nnnn) only set up an interpreter that stays; skip them.
    for (size_t i = 0; i + 1 < commandTail.size(); ++i) {
        if (commandTail[i] == '/' && (commandTail[i + 1] == 'C' || commandTail[i + 1] == 'c')) {
            runCommandLine(commandTail.substr(i + 2), console);
            return;
        }
    }
}

void runCommandLine(std::string_view line, const ConsoleSink& console) {
    std::vector<std::string_view> commands;
    for (size_t start = 0;;) {
        size_t bar = line.find('|', start);
        commands.push_back(line.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    for (size_t k = 0; k < commands.size(); ++k) {
        Redirections r;
        std::string command = takeRedirections(commands[k], r);
        if (r.hasInput && !inputExists(r.input)) {
            console(std::string("File not found") += kCrLf);
            return;
        }
        OutputFile file;
        if (r.hasOutput && !file.openFor(r.output, r.append)) {
            console(std::string("File creation error") += kCrLf);
            return;
        }
        std::string out;
        runCommand(command, out, console);
        if (r.hasOutput)
            file.write(out);
        else if (k + 1 == commands.size())
            console(out);
        // Output into a pipe goes to the next command, and none of ours reads its input.
    }
}

}  // namespace shell
