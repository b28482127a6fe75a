/*
 * Holds the process-wide pointer to the running machine's Runtime and the ways a program ends.
 * runtime() hands out that pointer and aborts through noDevice while none is set; setRuntime swaps
 * it. exitProgram and runError throw for the machine to catch.
 */
#include "platform/core/runtime.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace platform {
namespace {
Runtime* g_runtime = nullptr;
}

void Runtime::report(std::string_view utf8) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(utf8.size()), utf8.data());
    notice(utf8);
}

Runtime& runtime() {
    if (!g_runtime) [[unlikely]]
        noDevice("clock");
    return *g_runtime;
}

void noDevice(const char* device) {
    std::fprintf(stderr, "internal error: the %s was used while no machine is powered on\n",
                 device);
    std::abort();
}

// Returns the previous runtime so the caller can put it back later.
Runtime* setRuntime(Runtime* rt) {
    Runtime* prev = g_runtime;
    g_runtime = rt;
    return prev;
}

void exitProgram(int status) {
    throw ProgramExit{status};
}

void runError(uint16_t code, SourceLocation where) {
    // The position stands in for segment:offset: a hash of the source file and the line.
    uint32_t h = 2166136261u;
    for (char c : std::string_view(where.file_name()))
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    throw RunError{code, ((h & 0xFFFFu) << 16) | (where.line() & 0xFFFFu)};
}

}  // namespace platform
