/*
 * Writes 16-bit stereo PCM WAV files and drives a headless audio sink on program time. WavWriter
 * puts a 44-byte header with zero sizes at open, appends frames as little-endian bytes, and
 * patches the two size fields in finish(), which both destructors call. WavSink turns each
 * advance() into frame counts and pulls frames from the render callback in chunks. It hands each
 * chunk to the writer and, when keeping is on, to an in-memory copy. Closed periods after the
 * first open become silence, so the file's timeline matches the program's.
 */
#include "host/headless/wav_sink.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace host::headless {
namespace {

// The RIFF size field counts 36 header bytes besides the data; keep whole frames.
constexpr uint32_t kMaxDataBytes = (0xFFFFFFFFu - 36u) & ~3u;
// One chunk is 1024 frames, or 4096 bytes. It bounds both the silence buffer and each render call
// in advance().
constexpr size_t kChunkFrames = 1024;

// Little-endian, as RIFF requires: for example, 0x12345678 is written as 78 56 34 12.
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// At offset 28 is the byte rate, four bytes per frame: 44100 Hz gives 176400.
std::array<uint8_t, 44> header(int rate, uint32_t dataBytes) {
    std::array<uint8_t, 44> h{};
    std::memcpy(h.data(), "RIFF", 4);
    put32(h.data() + 4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, 16);
    put16(h.data() + 20, 1);  // PCM
    put16(h.data() + 22, 2);  // stereo
    put32(h.data() + 24, static_cast<uint32_t>(rate));
    put32(h.data() + 28, static_cast<uint32_t>(rate) * 4);
    put16(h.data() + 32, 4);   // bytes per frame
    put16(h.data() + 34, 16);  // bits per sample
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + 40, dataBytes);
    return h;
}

}  // namespace

WavWriter::~WavWriter() {
    finish();
}

// A file already open is finished first, so reopening still leaves the earlier file with correct
// sizes.
bool WavWriter::open(const std::filesystem::path& path, int sampleRate) {
    finish();
    error_.clear();
    dataBytes_ = 0;
    path_ = path;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error_ = "cannot create " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    // The rate goes into the header now; finish() rewrites only the two sizes.
    auto h = header(sampleRate, 0);
    if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) {
        fail("cannot write");
        return false;
    }
    return true;
}

// After this isOpen() is false, so append, appendSilence and finish all return at once.
void WavWriter::fail(const std::string& what) {
    error_ = what + " " + path_.string() + ": " + std::strerror(errno);
    std::fclose(file_);
    file_ = nullptr;
}

void WavWriter::append(std::span<const int16_t> interleaved) {
    if (!file_) return;
    // Frames are capped at the room left under kMaxDataBytes, so dataBytes_ cannot wrap. With 8
    // bytes left, 2 frames are kept and the rest dropped. A trailing odd sample is always dropped.
    size_t frames = std::min<size_t>(interleaved.size() / 2, (kMaxDataBytes - dataBytes_) / 4);
    std::vector<uint8_t> bytes(frames * 4);
    for (size_t i = 0; i < frames * 2; ++i)
        put16(bytes.data() + 2 * i, static_cast<uint16_t>(interleaved[i]));
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        fail("cannot write");
        return;
    }
    dataBytes_ += static_cast<uint32_t>(bytes.size());
}

// A failed write closes the file, so the loop stops early instead of spinning.
void WavWriter::appendSilence(uint64_t frames) {
    static const std::array<int16_t, 2 * kChunkFrames> zeros{};
    while (frames > 0 && file_) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(frames, kChunkFrames));
        append(std::span<const int16_t>(zeros.data(), 2 * n));
        frames -= n;
    }
}

// A write error recorded earlier takes precedence over the generic "cannot finish" message.
void WavWriter::finish() {
    if (!file_) return;
    // The sizes at offsets 4 and 40; the rest of the header was right from the start.
    uint8_t riff[4], data[4];
    put32(riff, 36 + dataBytes_);
    put32(data, dataBytes_);
    bool ok = std::fseek(file_, 4, SEEK_SET) == 0 && std::fwrite(riff, 1, 4, file_) == 4 &&
              std::fseek(file_, 40, SEEK_SET) == 0 && std::fwrite(data, 1, 4, file_) == 4;
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    if (!ok && error_.empty()) error_ = "cannot finish " + path_.string();
}

// An open failure is not thrown; it is left in wav_ and reported through error().
WavSink::WavSink(std::filesystem::path wavPath, int sampleRate) : rate_(sampleRate) {
    if (!wavPath.empty()) wav_.open(wavPath, sampleRate);
}

WavSink::~WavSink() {
    close();
    wav_.finish();
}

// started_ stays true after close(), so every later closed stretch is written as silence.
bool WavSink::open(AudioRender render) {
    std::lock_guard guard(mutex_);
    render_ = std::move(render);
    started_ = true;
    return true;
}

void WavSink::close() {
    std::lock_guard guard(mutex_);
    render_ = nullptr;
}

void WavSink::deliver(std::span<const int16_t> interleaved) {
    wav_.append(interleaved);
    if (keep_) kept_.insert(kept_.end(), interleaved.begin(), interleaved.end());
}

void WavSink::deliverSilence(uint64_t frames) {
    wav_.appendSilence(frames);
    if (keep_) kept_.resize(kept_.size() + 2 * frames, 0);
}

// The recursive mutex lets a callback running under this lock call close() on the same thread.
// Each call computes target as now times the rate in seconds: now 1'000'000 at 44100 Hz gives
// 44100 frames. Before the first open, position moves without writing anything.
void WavSink::advance(Micros now) {
    std::lock_guard guard(mutex_);
    if (now < 0) return;
    uint64_t target = static_cast<uint64_t>(now) * static_cast<uint64_t>(rate_) / 1'000'000u;
    if (target <= position_) return;
    if (!render_) {
        if (started_) deliverSilence(target - position_);
        position_ = target;
        return;
    }
    while (position_ < target && render_) {
        uint64_t n = std::min<uint64_t>(target - position_, kChunkFrames);
        // The chunk is zeroed, so samples the callback leaves untouched come out as silence.
        chunk_.assign(2 * n, 0);
        // The copy keeps the callable alive if close() clears render_ while it runs.
        AudioRender render = render_;  // the callback may close the sink meanwhile
        render(std::span<int16_t>(chunk_));
        deliver(chunk_);
        position_ += n;
    }
    // Silence covers the rest, so position_ always ends at target.
    if (position_ < target) {  // the callback closed the sink
        deliverSilence(target - position_);
        position_ = target;
    }
}

}  // namespace host::headless
