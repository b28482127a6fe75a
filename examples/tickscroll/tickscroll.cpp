/*
 * Scrolls a message through a 20-character window drawn on twelve diagonal rows. A timer event
 * advances the window one position each time it runs, while the main loop only waits for a key.
 * The event is switched off before the program returns.
 */
#include "examples/tickscroll/tickscroll.h"

#include "platform/console/basic_runtime.h"
#include "platform/core/cp437.h"

namespace tickscroll {
namespace {

Zustand g_zustand;

}  // namespace

Zustand& zustand() {
    return g_zustand;
}

void ruecksetzen() {
    g_zustand = Zustand{};
}

void Laufschrift() {
    Zustand& z = g_zustand;
    z.Position = static_cast<int16_t>(z.Position + 1);
    // The text has 200 characters, so after position 200 the window starts again at 1.
    if (z.Position > static_cast<int16_t>(z.Lauftext.size())) z.Position = 1;
    for (int zeile = 1; zeile <= 12; ++zeile) {
        // Row and column both grow with the row number, so rows 6..17 start at columns 26..37 and
        // form a diagonal band.
        basic::locate(zeile + 5, zeile + 25);
        basic::print(basic::mid(z.Lauftext, z.Position, 20));
        basic::printLine();
    }
}

void Hauptprogramm() {
    basic::begin();
    ruecksetzen();
    Zustand& z = g_zustand;
    basic::cls();
    // 0.12 seconds are 2.18 ticks of the PC clock: the event falls due every 2 ticks.
    basic::onTimer(0.12, Laufschrift);
    basic::timerOn();
    z.Lauftext = std::string(20, ' ') + platform::cp437::text(kNachricht) + std::string(20, ' ');
    // Starting at 0 makes the first event show position 1.
    z.Position = 0;
    while (basic::inkey().empty()) {
    }
    basic::timerOff();
}

}  // namespace tickscroll
