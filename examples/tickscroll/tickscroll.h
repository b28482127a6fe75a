// tickscroll: a timer event moves a 20-character window through a message and writes it on
// twelve rows of a slanting band; the main flow only tests the keyboard, and a key ends it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine/program_runner.h"

namespace tickscroll {

// The message (160 characters of code page 437; two spaces after the first word).
inline constexpr std::string_view kNachricht =
    "KREX1.BAS  (Der Basic-Kurs für Fortgeschrittene [Themenschwerpunkt: Laufschriften und "
    "Grafik] Teil I: einfache horizontale Laufschriften) einzeilige Laufschrift";

struct Zustand {
    std::string Lauftext;  // 20 spaces, the message, 20 spaces: 200 characters
    int16_t Position = 0;  // 1-based start of the window in Lauftext; 0 before the first event
};

Zustand& zustand();
void ruecksetzen();

// The timer event's handler: one character further, and the window on rows 6 to 17.
void Laufschrift();
void Hauptprogramm();

// What --help says about the program.
inline constexpr const char* kBeschreibung =
    "a text scrolled by a timer event along a slanting band";
inline constexpr const char* kTasten = "  any key            ends the program\n";

inline constexpr platform::ProgramInfo kProgramm{
    "tickscroll",  &Hauptprogramm, platform::ErrorReport::Basic, false, true, nullptr,
    kBeschreibung, kTasten};

}  // namespace tickscroll
