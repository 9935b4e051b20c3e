// The for-sale sign's built-in mesh: the program's own artwork (src/props/art/sign_mesh.bin,
// made by scripts/make-sign-art.py), two meshes one after the other, the near level of detail
// first. Each is a 16-bit vertex count, a 16-bit index count, the vertices (position, normal and
// texture coordinates: eight 32-bit floats each) and the indices (16-bit, three to a triangle),
// little-endian; the two use the whole file.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <span>

namespace marrowick {

// The file's bytes, embedded at build time.
std::span<const uint8_t> built_in_sign_mesh();

}  // namespace marrowick
