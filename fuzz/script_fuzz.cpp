// Scripts of input events. A key the parser accepts must come back as itself through the line
// that records it, unless the recording can only keep it as a comment.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "platform/machine/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace script = platform::script;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    script::Parsed parsed = script::parse(text, "fuzz.txt");
    if (!parsed.error.empty()) return 0;
    for (const script::Step& step : parsed.steps) {
        const auto* press = std::get_if<script::KeyPress>(&step.action);
        if (!press) continue;
        std::string line = script::describe(press->key);
        if (line.starts_with("#")) continue;  // a key without a script form, kept as a comment
        script::Parsed again = script::parse(line, "recorded.txt");
        const script::KeyPress* back = again.steps.size() == 1
                                           ? std::get_if<script::KeyPress>(&again.steps[0].action)
                                           : nullptr;
        if (!again.error.empty() || !back || back->key.ch != press->key.ch ||
            back->key.scan != press->key.scan) {
            std::fprintf(stderr, "key %02X/%02X recorded as '%s' does not come back\n",
                         press->key.ch, press->key.scan, line.c_str());
            std::abort();
        }
    }
    return 0;
}
