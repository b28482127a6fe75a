#include "examples/arith/arith.h"

#include "platform/console/basic_runtime.h"

namespace arith {

void Hauptprogramm() {
    basic::begin();
    // Computed when the program runs, in floating point, from whole-number constants.
    basic::printText("2 mal 2 ergibt:");
    basic::print(basic::mul(2, 2));
    basic::printLine();
    basic::printText("5 plus 7 ergibt:");
    basic::print(basic::add(7, 5));
    basic::printLine();
    basic::printText("24 durch 6 ergibt:");
    basic::print(basic::div(24, 6));
    basic::printLine();
    basic::printText("29 minus 19 ergibt:");
    basic::print(basic::sub(29, 19));
    basic::printLine();
    basic::printText("Das war's");
    basic::printLine();
}

}  // namespace arith
