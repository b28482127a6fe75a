// starfield: thirty single-pixel stars at random heights and colours move from left to right
// across the 640x480 screen with 16 colours, star I by I pixels a frame. Any key ends it and
// brings the text screen back.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/runtime.h"
#include "platform/machine/program_runner.h"

namespace starfield {

// The time one sine evaluation of the busy delay takes at least: 61 of them make a pause of
// about half a millisecond per star and a frame of about 15 ms, a PC of its time's pace.
inline constexpr platform::Micros kSinusDauer = 8;

struct Zustand {
    std::array<int16_t, 31> X{};  // column of star I, 0..640 (index 0 is never used)
    std::array<int16_t, 31> Y{};  // row of star I, 0..449
    std::array<int16_t, 31> C{};  // colour of star I, 1..15
};

Zustand& zustand();
void ruecksetzen();

// Seeds the generator, switches to the 640x480 screen, chooses rows and colours.
void Initialisiere();
// One frame: every star erased, moved and drawn again.
void Bild();
void Hauptprogramm();

// What --help says about the program.
inline constexpr const char* kBeschreibung = "thirty stars moving across the 640x480 screen";
inline constexpr const char* kTasten = "  any key            ends the program\n";

inline constexpr platform::ProgramInfo kProgramm{
    "starfield",   &Hauptprogramm, platform::ErrorReport::Basic, false, false, nullptr,
    kBeschreibung, kTasten};

}  // namespace starfield
