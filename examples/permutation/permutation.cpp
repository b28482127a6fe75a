#include "examples/permutation/permutation.h"

#include <bit>
#include <cstring>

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

namespace {
// p := q + c. Strings of fewer than 15 characters are handled as two 8-byte words, so that the
// next call reads what this one wrote in the same units (no waiting on single bytes).
void Verlaengert(PString& p, const PString& q, uint8_t c) {
    const unsigned k = q.size() + 1u;  // where the new character goes; also the new length
    if (k >= 16) {
        p = q;
        p += static_cast<char>(c);
        return;
    }
    uint64_t lo, hi;
    std::memcpy(&lo, q.raw.data(), 8);
    std::memcpy(&hi, q.raw.data() + 8, 8);
    if (k < 8)
        lo = (lo & ~(0xFFull << (8 * k))) | (uint64_t{c} << (8 * k));
    else
        hi = (hi & ~(0xFFull << (8 * (k - 8)))) | (uint64_t{c} << (8 * (k - 8)));
    lo = (lo & ~0xFFull) | k;
    std::memcpy(p.raw.data(), &lo, 8);
    std::memcpy(p.raw.data() + 8, &hi, 8);
}
}  // namespace

// The parameters are only read, so taking them by reference is taking them by value without
// copying 512 bytes per call. The locals of depth d live in Lokal[d]; a deeper call uses the
// next entry and leaves them alone.
void Permutiere(const PString& prefix, const PString& used) {
    const uint8_t n = g.Kombination.size();
    Zustand::Lokale& l = g.Lokal[prefix.size()];  // prefix.size() < n <= 10
    // "Marken entry i occurs in used" for every position at once: one pass over the marker
    // string instead of a search per position.
    unsigned belegt = 0;
    const auto& bei = g.MarkePositionen;
    const uint8_t* u = used.raw.data();
    switch (used.size()) {  // at most 9 markers: one step each, no loop to set up
        case 9:
            belegt |= bei[u[9]];
            [[fallthrough]];
        case 8:
            belegt |= bei[u[8]];
            [[fallthrough]];
        case 7:
            belegt |= bei[u[7]];
            [[fallthrough]];
        case 6:
            belegt |= bei[u[6]];
            [[fallthrough]];
        case 5:
            belegt |= bei[u[5]];
            [[fallthrough]];
        case 4:
            belegt |= bei[u[4]];
            [[fallthrough]];
        case 3:
            belegt |= bei[u[3]];
            [[fallthrough]];
        case 2:
            belegt |= bei[u[2]];
            [[fallthrough]];
        case 1:
            belegt |= bei[u[1]];
            [[fallthrough]];
        case 0:
            break;
        default:
            for (uint8_t marke : used) belegt |= bei[marke];
    }
    // The passes i = 1..n in order; a pass over a taken position does nothing, so only the
    // free ones are visited.
    unsigned frei = ~belegt & (((1u << n) - 1) << 1);
    while (frei != 0) {
        int i = crt::checkRange(std::countr_zero(frei), 1, 10);
        frei &= frei - 1;
        Verlaengert(l.p, prefix, Zeichen(i)[1]);  // p := prefix + Zeichen[i] (one character)
        if (l.p.size() < n) {
            Verlaengert(l.u, used, Marken(i)[1]);
            Permutiere(l.p, l.u);
        } else {
            crt::write(l.p, 11);
        }
    }
}

void Hauptprogramm() {
    crt::init();
    ruecksetzen();
    Eingabe();
    Permutiere(PString(), PString());
    crt::done();
}

}  // namespace permutation
