/*
 * Writes three lines in changing colours through the BASIC runtime; each colour call holds until
 * the next one.
 */
#include "examples/colors/colors.h"

#include "platform/console/basic_runtime.h"

namespace colors {

void Hauptprogramm() {
    basic::begin();
    basic::color(4);
    basic::printText("Dies wird in ROT dargestellt");
    basic::printLine();
    basic::color(0, 7);
    basic::printText("Dieser Text erscheint in schwarz auf grauen Hintergrund");
    basic::printLine();
    // Foreground 8 on background 7 gives attribute 0x78, as the colours test expects.
    basic::color(8, 7);
    basic::printText("Dies erscheint in Hellgrau auf grauen Hintergund");  // sic: "Hintergund"
    basic::printLine();
    // The colours are not set back.
}

}  // namespace colors
