#pragma once
// Writes the scene-play table: a data table keyed by the scene-play value whose rows hold the
// scene event (cell 0) and the effect kind sent with it (cell 1), both 32-bit integers.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct ScenePlayRow {
    int32_t value = 0;
    int32_t event = 0;
    int32_t kind = 0;
};

// The table image; false with a message when two rows share a value.
bool WriteScenePlayTable(const std::vector<ScenePlayRow>& rows, std::vector<uint8_t>& out, std::string& error);

} // namespace tools
