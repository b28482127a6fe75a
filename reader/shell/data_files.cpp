// Unscrambling a data file into the scratch file, block by block over the DOS file layer. The
// byte transform itself is the one the authoring tool nk96-scramble applies.
#include "reader/shell/data_files.h"

#include <span>

#include "platform/dos/dos_files.h"

namespace nk96::shell {

void DecodeDataFile(const platform::PString& source, const platform::PString& key) {
    dos::File in;
    dos::assign(in, source);
    {
        // A source that does not open is passed over in silence: the caller reads whatever the
        // scratch file holds.
        dos::IoCheckOff unchecked;
        dos::reset(in, 1);
        if (dos::ioResult() != 0) return;
    }
    dos::File out;
    dos::assign(out, ScratchFile);
    dos::rewrite(out, 1);
    uint8_t buffer[platform::kScrambleBlock];
    for (;;) {
        uint16_t n = 0;
        dos::blockRead(in, buffer, sizeof buffer, n);
        if (n == 0) break;
        // Positions restart at 1 with every block of 1000 bytes.
        platform::scrambleBytes(std::span(buffer, n), key);
        dos::blockWrite(out, buffer, n);  // a short write (disk full) is error 101
    }
    dos::close(in);
    dos::close(out);
}

}  // namespace nk96::shell
