// The web build's stand-in for libxmp, which has no build for the browser's compiler: the
// player's operations work (a module checked by the player loads, starts, fades and stops) but
// nothing is mixed, so the music is silent. The player's own checks of the module's bytes still
// decide what counts as a module.
#pragma once

#include <new>

using xmp_context = char*;

constexpr int XMP_INTERP_NEAREST = 0;
constexpr int XMP_INTERP_LINEAR = 1;
constexpr int XMP_INTERP_SPLINE = 2;
constexpr int XMP_PLAYER_MIX = 0;
constexpr int XMP_PLAYER_INTERP = 2;
constexpr int XMP_MIN_SRATE = 4000;
constexpr int XMP_MAX_SRATE = 49170;

inline xmp_context xmp_create_context() {
    return new (std::nothrow) char(0);
}
inline void xmp_free_context(xmp_context c) {
    delete c;
}
inline int xmp_load_module_from_memory(xmp_context, const void*, long) {
    return 0;
}
inline void xmp_release_module(xmp_context) {}
inline int xmp_start_player(xmp_context, int, int) {
    return 0;
}
inline int xmp_set_player(xmp_context, int, int) {
    return 0;
}
// Nothing to mix: the caller plays silence.
inline int xmp_play_buffer(xmp_context, void*, int, int) {
    return -1;
}
inline void xmp_end_player(xmp_context) {}
