// The part of zlib the snapshot writer uses, for the web build, where no zlib library exists
// for the compiler: checksums as zlib computes them and a zlib stream of stored (uncompressed)
// deflate blocks. The PNG files are valid and show the same pixels; they are only larger.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

using Bytef = unsigned char;
using uInt = unsigned int;
using uLong = unsigned long;
using uLongf = unsigned long;
constexpr int Z_OK = 0;
constexpr int Z_BUF_ERROR = -5;

inline uLong crc32(uLong crc, const Bytef* buf, uInt len) {
    static uint32_t table[256] = {};
    if (table[1] == 0) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    }
    uint32_t c = static_cast<uint32_t>(crc) ^ 0xFFFFFFFFu;
    for (uInt i = 0; i < len; ++i) c = table[(c ^ buf[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Header, 5 bytes for each stored block of up to 65535 bytes, the Adler-32 trailer.
inline uLong compressBound(uLong sourceLen) {
    return 2 + sourceLen + 5 * (sourceLen / 65535 + 1) + 4;
}

inline int compress2(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen,
                     int /*level*/) {
    if (*destLen < compressBound(sourceLen)) return Z_BUF_ERROR;
    Bytef* p = dest;
    *p++ = 0x78;  // deflate, 32 KiB window
    *p++ = 0x01;  // no dictionary; check bits make the header a multiple of 31
    uLong left = sourceLen;
    const Bytef* s = source;
    do {
        uLong n = left < 65535 ? left : 65535;
        left -= n;
        *p++ = left == 0 ? 1 : 0;  // final block flag, type 00 (stored)
        *p++ = static_cast<Bytef>(n);
        *p++ = static_cast<Bytef>(n >> 8);
        *p++ = static_cast<Bytef>(~n);
        *p++ = static_cast<Bytef>(~n >> 8);
        std::memcpy(p, s, n);
        p += n;
        s += n;
    } while (left > 0);
    uint32_t a = 1, b = 0;
    for (uLong i = 0; i < sourceLen; ++i) {
        a = (a + source[i]) % 65521;
        b = (b + a) % 65521;
    }
    uint32_t adler = (b << 16) | a;
    *p++ = static_cast<Bytef>(adler >> 24);
    *p++ = static_cast<Bytef>(adler >> 16);
    *p++ = static_cast<Bytef>(adler >> 8);
    *p++ = static_cast<Bytef>(adler);
    *destLen = static_cast<uLongf>(p - dest);
    return Z_OK;
}
