// permutation: asks for a combination of 1 to 10 characters and writes every arrangement of
// them, each right-aligned in a field of 11 characters, found by a recursion that extends a
// prefix by every position not used yet.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/pstring.h"
#include "platform/machine/program_runner.h"

namespace permutation {

using platform::PString;

struct Zustand {
    PString Kombination;              // the entered combination
    std::array<PString, 10> Zeichen;  // entry i: character i of Kombination (index 1..10)
    std::array<PString, 10> Marken;   // entry i: the character with code 32 + i (index 1..10)
    // For each character, the positions whose Marken entry it is (bit i for position i).
    std::array<uint16_t, 256> MarkePositionen{};
    // The two local strings of Permutiere (extended prefix and marker string) for each depth
    // of the recursion: a call of depth d uses entry d only.
    struct Lokale {
        PString p, u;
    };
    std::array<Lokale, 10> Lokal;
};

Zustand& zustand();
void ruecksetzen();

// Range-checked entries of the two tables: an index outside 1..10 is run-time error 201.
PString& Zeichen(int i);
PString& Marken(int i);

void Eingabe();
void Permutiere(const PString& prefix, const PString& used);
void Hauptprogramm();

// What --help says about the program.
inline constexpr const char* kBeschreibung = "writes every arrangement of up to ten characters";
inline constexpr const char* kTasten = "  text + Enter       the characters to arrange (1 to 10)\n";

inline constexpr platform::ProgramInfo kProgramm{
    "permutation", &Hauptprogramm, platform::ErrorReport::TurboPascal, false, true, nullptr,
    kBeschreibung, kTasten};

}  // namespace permutation
