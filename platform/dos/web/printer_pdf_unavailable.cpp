// The browser's build has no cairo: a printout asked for as PDF is refused with a reason, and
// the page prints to text instead.
#include "platform/dos/printer.h"

namespace dos {

std::string writePdfDocument(std::FILE*, const std::vector<PrintedJob>&) {
    return "this build prints no PDF; name a .txt file";
}

}  // namespace dos
