#pragma once
// Writer of "XF1G" effect files from plain values: the 16-byte header (magic, version, size,
// container count), the table of container offsets at 16, then each container record (local
// matrix, time, start delay, duration, flags, element count at 80) followed by its element
// entries, each a kind word and a record that starts with the 80-byte common header (matrix,
// time, start delay, duration, flags) and goes on with the kind's own bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct S_XF1G_ELEMENT {
    uint32_t nKind = 1;
    float afMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float fTime = 0.0f;
    float fStartDelay = 0.0f;
    float fDuration = -1.0f;
    uint32_t nFlags = 1;
    // Written after the common header as it stands: for kind 1 a particle-system image whose
    // first word is its own size.
    std::vector<uint8_t> body;
};

struct S_XF1G_CONTAINER {
    float afMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float fTime = 0.0f;
    float fStartDelay = 0.0f;
    float fDuration = -1.0f;
    uint32_t nFlags = 1;
    std::vector<S_XF1G_ELEMENT> elements;
};

struct S_XF1G_FILE {
    std::string version = "4100";   // four characters
    std::vector<S_XF1G_CONTAINER> containers;
};

// An opaque particle-system image: its size word (4 + the payload) and the payload.
std::vector<uint8_t> OpaqueParticleImage(const std::vector<uint8_t>& payload);

std::vector<uint8_t> WriteXf1gFile(const S_XF1G_FILE& file);

} // namespace tools
