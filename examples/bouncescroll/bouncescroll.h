// bouncescroll: the message of tickscroll through a 20-character window on row 15 that
// travels between columns 1 and 50, with a pause between steps that grows and shrinks. Any
// key ends it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/runtime.h"
#include "platform/machine/program_runner.h"

namespace bouncescroll {

inline constexpr std::string_view kNachricht =
    "KREX1.BAS  (Der Basic-Kurs für Fortgeschrittene [Themenschwerpunkt: Laufschriften und "
    "Grafik] Teil I: einfache horizontale Laufschriften) einzeilige Laufschrift";

// The duration one count of the delay loop takes at least: the steps last 1.6 ms to 160 ms,
// so the window visibly speeds up and slows down, as on a PC of its time.
inline constexpr platform::Micros kZaehlDauer = 4;

struct Zustand {
    std::string Lauftext;   // 20 spaces, the message, 20 spaces
    int16_t Position = 0;   // window position in Lauftext, 1-based
    int16_t Spalte = 0;     // screen column of the piece, 1..50
    int16_t Richtung = 0;   // 0 to the right, 1 to the left
    int16_t Faktor = 0;     // delay factor, 1..100
    int16_t VRichtung = 0;  // 0 the delay grows, 1 it shrinks
    uint32_t Schritte = 0;  // steps done (for tests)
};

Zustand& zustand();
void ruecksetzen();

// One pass of the main loop after its key test: move, write, count.
void Schritt();
void Hauptprogramm();

// What --help says about the program.
inline constexpr const char* kBeschreibung =
    "a scrolling text in a window that travels to and fro at changing speed";
inline constexpr const char* kTasten = "  any key            ends the program\n";

inline constexpr platform::ProgramInfo kProgramm{
    "bouncescroll", &Hauptprogramm, platform::ErrorReport::Basic, false, true, nullptr,
    kBeschreibung,  kTasten};

}  // namespace bouncescroll
