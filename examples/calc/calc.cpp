#include "examples/calc/calc.h"

#include "platform/console/basic_runtime.h"

namespace calc {
namespace {

Zustand g_zustand;

// A, the operator, B and "=" as the items of one PRINT list; the result follows them.
void Aufgabe(const char* zeichen) {
    Zustand& z = g_zustand;
    basic::print(z.A);
    basic::print(zeichen);
    basic::print(z.B);
    basic::print("=");
}

}  // namespace

Zustand& zustand() {
    return g_zustand;
}

void ruecksetzen() {
    g_zustand = Zustand{};
}

void Hauptprogramm() {
    basic::begin();
    ruecksetzen();
    Zustand& z = g_zustand;
    z.A = basic::inputNumber("Bitte gib eine Zahl ein");
    z.B = basic::inputNumber("Bitte gib noch eine Zahl ein");
    basic::printText("Jetzt berechne ich!");
    basic::printLine();
    // Each result is computed when its line reaches it. A zero divisor (error 11) and a result
    // beyond the single-precision range (error 6) end the program with the error report right
    // behind the "=" of their line: a made-up number would be worse than the report.
    Aufgabe("+");
    basic::print(basic::add(z.A, z.B));
    basic::printLine();
    Aufgabe("-");
    basic::print(basic::sub(z.A, z.B));
    basic::printLine();
    Aufgabe("*");
    basic::print(basic::mul(z.A, z.B));
    basic::printLine();
    Aufgabe("/");
    basic::print(basic::div(z.A, z.B));
    basic::printLine();
}

}  // namespace calc
