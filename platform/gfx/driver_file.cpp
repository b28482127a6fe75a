#include "platform/gfx/driver_file.h"

#include <vector>

#include "platform/dos/dos_system.h"
#include "platform/gfx/graph.h"

namespace gfx {

int loadDriverFile(const platform::PString& path, std::string_view name, DriverInfo& out) {
    std::string file = path.str();
    if (!file.empty() && file.back() != '\\' && file.back() != '/' && file.back() != ':')
        file += '\\';
    file += name;
    file += ".BGI";

    dos::Handle h = 0;
    if (dos::open(file, dos::Access::Read, h) != dos::kOk) return grFileNotFound;
    uint32_t size = 0;
    int result = grOk;
    std::vector<uint8_t> bytes;
    if (dos::fileSize(h, size) != dos::kOk) {
        result = grFileNotFound;
    } else if (size > kMaxDriverFileSize) {
        result = grNoLoadMem;  // a driver had to fit in one segment of memory
    } else {
        bytes.resize(size);
        // A file that delivers fewer bytes than its size is taken as it is; the check of the
        // contents finds it short.
        size_t have = 0;
        while (have < bytes.size()) {
            size_t got = 0;
            if (dos::read(h, std::span(bytes).subspan(have), got) != dos::kOk) {
                result = grFileNotFound;
                break;
            }
            if (got == 0) break;
            have += got;
        }
        bytes.resize(have);
    }
    dos::close(h);
    if (result != grOk) return result;

    DriverInfo info;
    result = parseDriverFile(bytes, info);
    if (result != grOk) return result;
    // A driver file of another name is a foreign driver under a borrowed file name.
    if (info.name != name) return grInvalidDriver;
    out = std::move(info);
    return grOk;
}

}  // namespace gfx
