// The sound setup file: nine little-endian words from the separate SETUP program. Only word 1
// (device, 7 = no sound), words 2-4 (port, IRQ, DMA), word 7 (music module) and word 8 (text
// window animation) mean anything to the reader.
#include "reader/shell/sound_setup.h"

#include <array>
#include <string>

#include "platform/console/console.h"
#include "platform/core/cp437.h"
#include "platform/dos/dos_files.h"
#include "platform/sound/sound.h"

namespace nk96::shell {

void ReadSoundSetup() {
    dos::File f;
    dos::assign(f, "data\\setup.nkm");
    {
        dos::IoCheckOff unchecked;
        dos::reset(f, 2);
        if (dos::ioResult() != 0) {
            console::setVideoMode(3);
            console::writeLn(platform::cp437::text(
                "Tja, leider konnte eine Setup-Datei nicht gefunden werden :-(."));
            console::writeLn(platform::cp437::text(
                "Ruf doch mal das Prog SETUP auf, um es richtig zu stellen!"));
            dos::exit(0);
        }
    }
    std::array<uint16_t, 10> word{};  // words 1..9
    {
        dos::IoCheckOff unchecked;
        for (size_t k = 1; k <= 9; ++k) {
            dos::read(f, word[k]);
            if (dos::ioResult() != 0) {
                console::setVideoMode(3);
                console::write(platform::cp437::text(
                    "Fehler in der Sound-Configdatei gefunden! Bitte SETUP aufrufen!"));
                dos::exit(0);
            }
        }
    }
    dos::close(f);

    MusicOff = word[1] == 7 ? 1 : 0;
    MusicName += platform::PString(std::to_string(word[7] & 0xFF) + ".nkm");
    FastWindow = word[8] != 0 ? 1 : 0;
    if (!MusicOff) {
        // The player may change the four settings; the reader uses them no further.
        uint16_t device = word[1];
        uint16_t port = word[2];
        uint8_t irq = static_cast<uint8_t>(word[3]);
        uint8_t dma = static_cast<uint8_t>(word[4]);
        sound::PlayerConfigure(device, port, irq, dma);
    }
}

}  // namespace nk96::shell
