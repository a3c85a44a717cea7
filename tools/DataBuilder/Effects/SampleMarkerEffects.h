#pragma once
// The effect definitions of the markers, ground effects and character glows of the sample data:
// the rings under targets, allies and clicked spots, the link and follow markers, the area
// markers, the placement markers, the ground impacts, the lights shown on actor models and the
// small glow that the effect point table stands on every character's bones.
#include <cstdint>
#include <vector>

#include "tools/DataWriters/Effects/EffectTableWriters.h"

namespace tools {

constexpr std::uint32_t kSampleCharacterGlow = 2400;

// Appends the definitions to those of the effect definition table.
void AddSampleMarkerDefinitions(std::vector<S_EFFECT_DEFINITION_DESC>& definitions);

} // namespace tools
