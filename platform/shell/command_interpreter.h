// The machine's command interpreter, COMMAND.COM: the one program a DOS EXEC can start here.
// It runs the command line it is given with /C and knows the internal command DIR. Everything
// it touches goes through the emulated DOS and its drive folder; no host program or host shell
// is ever started, so a command text typed by a user can neither run anything nor reach a file
// outside the drive.
//
//     shell::exec("C:\\COMMAND.COM", "/C DIR C:\\DOS\\*.EXE/o:N >c:\\DIR.TXT", screen);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace shell {

// The console of the interpreter (its standard output when not redirected, and its error
// messages): the screen of the program that started it.
using ConsoleSink = std::function<void(std::string_view bytes)>;

// The command tail of a program holds at most 127 characters (what follows the length byte in
// its PSP); EXEC cuts longer ones.
constexpr size_t kMaxCommandTail = 127;

// EXEC of `program` with `commandTail`. The interpreter answers to any path whose file name is
// COMMAND.COM; any other program does not exist here (DOS error 2). Returns 0 or the error.
uint16_t exec(std::string_view program, std::string_view commandTail, const ConsoleSink& console);

// COMMAND.COM with its command tail: after /C the rest is one command line, run before the
// interpreter ends. Without /C there is nothing to do (no interactive interpreter here).
void run(std::string_view commandTail, const ConsoleSink& console);

// One command line: the pipes (|) between commands, the redirections (< file, > file,
// >> file) of each, then the command. Unknown commands give "Bad command or file name".
void runCommandLine(std::string_view line, const ConsoleSink& console);

// DIR with its arguments (a path with an optional mask, and the switches /O[:order] with the
// sort letters N E S D G C and "-" for reverse, /A[:attributes], /B, /L, /W, /P). Appends the
// listing, lines ending in CR LF, to `out`: five header lines (volume label, serial number,
// blank, "Directory of", blank), one line per entry, the totals; or DIR's error message.
void dir(std::string_view arguments, std::string& out);

}  // namespace shell
