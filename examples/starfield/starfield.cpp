#include "examples/starfield/starfield.h"

#include <cmath>

#include "platform/console/basic_runtime.h"

namespace starfield {
namespace {

Zustand g_zustand;

// The busy delay's results are discarded; the store keeps the evaluations from vanishing.
volatile double g_sinus = 0;

}  // namespace

Zustand& zustand() {
    return g_zustand;
}

void ruecksetzen() {
    g_zustand = Zustand{};
}

void Initialisiere() {
    Zustand& z = g_zustand;
    basic::randomize(basic::timer());
    basic::screen(12);
    for (int i = 1; i <= 30; ++i) {
        z.Y[i] = static_cast<int16_t>(std::floor(double{basic::rnd()} * 450));
        z.C[i] = static_cast<int16_t>(std::floor(double{basic::rnd()} * 15 + 1));
    }
}

void Bild() {
    Zustand& z = g_zustand;
    for (int i = 1; i <= 30; ++i) basic::pset(z.X[i], z.Y[i], 0);
    for (int i = 1; i <= 30; ++i) {
        z.X[i] = static_cast<int16_t>(z.X[i] + i);
        if (z.X[i] > 640) z.X[i] = 0;
        basic::pset(z.X[i], z.Y[i], z.C[i]);  // column 640 lies outside and is not drawn
        for (int k = -30; k <= 30; ++k) g_sinus = std::sin(100.0);
        basic::pace(61 * kSinusDauer);
    }
}

void Hauptprogramm() {
    basic::begin();
    ruecksetzen();
    Initialisiere();
    while (basic::inkey().empty()) Bild();
    basic::screen(0);  // the text mode of the start, cleared
}

}  // namespace starfield
