// The main-screen picture: a 16-colour, 4-plane PCX file streamed in chunks and run-length
// decoded straight into planar video memory (decoder state in shellState().Picture).
#pragma once

#include <cstdint>

#include "platform/core/pstring.h"

namespace nk96::shell {

// Loads the picture onto the 640x480 16-colour screen and sets colours 1..15 from its header.
void ShowScreenPicture(const platform::PString& name);
// Decodes the first `length` bytes of shellState().Picture.Chunk and updates the decoder state.
void DecodePictureChunk(uint16_t length);

}  // namespace nk96::shell
