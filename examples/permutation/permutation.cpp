#include "examples/permutation/permutation.h"

#include "platform/console/crt_runtime.h"

namespace permutation {
namespace {
Zustand g;
}

Zustand& zustand() {
    return g;
}
void ruecksetzen() {
    g = Zustand{};
}

PString& Zeichen(int i) {
    return g.Zeichen[static_cast<size_t>(crt::checkRange(i, 1, 10) - 1)];
}
PString& Marken(int i) {
    return g.Marken[static_cast<size_t>(crt::checkRange(i, 1, 10) - 1)];
}

void Eingabe() {
    crt::clrScr();
    do {
        crt::write("Ausgangskombination  ->");
        crt::readLn(g.Kombination);
    } while (!(g.Kombination.size() >= 1 && g.Kombination.size() <= 10));
    g.MarkePositionen.fill(0);
    for (int i = 1; i <= g.Kombination.size(); ++i) {
        Zeichen(i) = PString(std::string(1, static_cast<char>(g.Kombination[i])));
        Marken(i) = PString(std::string(1, static_cast<char>(32 + i)));
        g.MarkePositionen[Marken(i)[1]] |= static_cast<uint16_t>(1u << i);
    }
}

// The parameters are only read, so taking them by reference is taking them by value without
// copying 512 bytes per call.
void Permutiere(const PString& prefix, const PString& used) {
    const uint8_t n = g.Kombination.size();
    // "Marken entry i occurs in used" for every position at once: one pass over the marker
    // string instead of a search per position.
    unsigned belegt = 0;
    for (uint8_t marke : used) belegt |= g.MarkePositionen[marke];
    uint8_t i = 0;
    do {
        i = static_cast<uint8_t>(crt::checkRange(i + 1, 0, 255));
        if (belegt & (1u << i)) continue;  // position i is taken
        PString p = prefix;
        p += Zeichen(i);
        if (p.size() < n) {
            PString u = used;
            u += Marken(i);
            Permutiere(p, u);
        } else {
            crt::write(p, 11);
        }
    } while (i != n);
}

void Hauptprogramm() {
    crt::init();
    ruecksetzen();
    Eingabe();
    Permutiere(PString(), PString());
    crt::done();
}

}  // namespace permutation
