// A music module through the player: our own check, the module library's loader, and a short
// stretch of playback on a sink that pulls a few buffers at once.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/reader_fixture.h"
#include "platform/sound/sound.h"

namespace {

// An audio device that plays at once whatever the player renders into a few buffers.
class PullSink : public sound::AudioSink {
  public:
    int sampleRate() const override { return 8000; }
    bool open(sound::AudioRender render) override {
        render_ = std::move(render);
        return true;
    }
    void close() override { render_ = nullptr; }
    void lock() override {}
    void unlock() override {}

    void pull(int buffers) {
        std::vector<int16_t> samples(2 * 512);
        for (int i = 0; i < buffers && render_; ++i) render_(samples);
    }

  private:
    sound::AudioRender render_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qtfuzz::ReaderFixture& f = qtfuzz::ReaderFixture::get();
    static PullSink sink;
    f.begin({}, &sink);
    qtfuzz::runProgram([&] {
        if (!sound::loadModuleBytes(std::span(data, size))) return;
        uint16_t device = 5, port = 0x220;
        uint8_t irq = 5, dma = 1;
        sound::PlayerConfigure(device, port, irq, dma);
        sound::PlayerStart();
        sink.pull(16);  // two seconds of the song
        sound::PlayerSetVolume(20);
        sink.pull(2);
        sound::PlayerStop();
        sound::PlayerFree();
    });
    f.end();
    return 0;
}
