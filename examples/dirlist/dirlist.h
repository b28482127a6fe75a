// dirlist: asks for a directory, a file mask and a sort order, has the command interpreter's
// DIR write the listing into c:\DIR.TXT, and shows that file without its five header lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/program_runner.h"

namespace dirlist {

struct Zustand {
    std::string Verzeichnis;  // the directory as entered (with its closing backslash)
    std::string Maske;        // the file mask
    std::string Sortierung;   // the sort letters behind DIR's /o:
    std::string Befehl;       // the command text handed to the interpreter
    std::string Kopf;         // receives each of the five header items
    std::vector<std::string> Zeilen = std::vector<std::string>(1001);  // entries 1..1000
    int16_t Zeile = 0;                                                 // the next entry of Zeilen
};

Zustand& zustand();
void ruecksetzen();

// The three entries, and the command text built from them.
void Abfrage();
// Reads c:\dir.txt, skips the header and writes every further line on the screen.
void Anzeige();
void Hauptprogramm();

// What --help says about the program.
inline constexpr const char* kBeschreibung =
    "a directory listing through the command interpreter's DIR";
inline constexpr const char* kTasten =
    "  text + Enter       answers the questions for the directory (ending in \\),\n"
    "                     the file mask and the sort order (N, E, S, D)\n";

inline constexpr platform::ProgramInfo kProgramm{
    "dirlist",     &Hauptprogramm, platform::ErrorReport::Basic, false, true, nullptr,
    kBeschreibung, kTasten};

}  // namespace dirlist
