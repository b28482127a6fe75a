/*
 * Runs a scrolling text: Hauptprogramm resets the shared state, builds the padded text and calls
 * Schritt until a key waits; each Schritt moves the window position, column and delay factor,
 * writes the 20-character piece on row 15 and paces itself.
 */
#include "examples/bouncescroll/bouncescroll.h"

#include "platform/console/basic_runtime.h"
#include "platform/core/cp437.h"

namespace bouncescroll {
namespace {

Zustand g_zustand;

}  // namespace

Zustand& zustand() {
    return g_zustand;
}

void ruecksetzen() {
    g_zustand = Zustand{};
}

void Schritt() {
    Zustand& z = g_zustand;
    z.Position = static_cast<int16_t>(z.Position + 1);
    // Position starts at 0, so the first step shows position 1; after 200 it wraps back to 1.
    if (z.Position > 200) z.Position = 1;
    if (z.Richtung == 0)
        z.Spalte = static_cast<int16_t>(z.Spalte + 1);
    else
        z.Spalte = static_cast<int16_t>(z.Spalte - 1);
    // Both tests run after the move, so the column reaches 50 and 1 before it turns: 49, 50, 49
    // and 2, 1, 2.
    if (z.Spalte >= 50) z.Richtung = 1;
    if (z.Spalte <= 1) z.Richtung = 0;
    basic::locate(15, z.Spalte);
    basic::print(" ");
    basic::print(basic::mid(z.Lauftext, z.Position, 20));
    basic::print(" ");
    basic::printLine();
    if (z.VRichtung == 0)
        z.Faktor = static_cast<int16_t>(z.Faktor + 1);
    else
        z.Faktor = static_cast<int16_t>(z.Faktor - 1);
    if (z.Faktor == 1) z.VRichtung = 0;
    if (z.Faktor == 100) z.VRichtung = 1;
    // The empty counting loop: 400 x Faktor counts, each at least kZaehlDauer long.
    int32_t zaehler = 400 * z.Faktor;
    basic::pace(zaehler * kZaehlDauer);
    ++z.Schritte;
}

void Hauptprogramm() {
    basic::begin();
    ruecksetzen();
    basic::cls();
    g_zustand.Lauftext =
        std::string(20, ' ') + platform::cp437::text(kNachricht) + std::string(20, ' ');
    while (basic::inkey().empty()) Schritt();
}

}  // namespace bouncescroll
