#include "tools/DataBuilder/Effects/SampleMarkerEffects.h"

#include "tools/DataBuilder/Effects/SampleEffects.h"

namespace tools {

void AddSampleMarkerDefinitions(std::vector<S_EFFECT_DEFINITION_DESC>& definitions)
{
    // Colours are ARGB; the markers recolour their rings themselves, so those stay white.
    const struct {
        std::uint32_t id;
        std::uint32_t colour;
        int file;
        std::uint32_t priority;
    } kDefinitions[] = {
        {18, 0xFFFFFFFFu, kSampleEffectGroundRing, 30},   // selection and second-target rings
        {24, 0xFFFFFFFFu, kSampleEffectGroundRing, 30},   // the walk's destination
        {29, 0xFFFFFFFFu, kSampleEffectGroundRing, 30},   // a clicked spot
        {2066, 0xFFFFFFFFu, kSampleEffectGroundRing, 30}, // ally rings
        {2067, 0xFFA0E0FFu, kSampleEffectFormationMarker, 30}, // the formation marker
        {2150, 0xFFFFFFA0u, kSampleEffectSmallGlow, 20},  // follow effects
        {2065, 0xFFFFFFFFu, kSampleEffectGroundRing, 30}, // the large and small area markers
        {2215, 0xFFFFFFFFu, kSampleEffectGroundRing, 30},
        {4022, 0xFFFFFFFFu, kSampleEffectGroundRing, 30}, // placement point marker and area box
        {4023, 0xFFFFFFFFu, kSampleEffectAura, 30},
        {4006, 0xFFC0B090u, kSampleEffectSparks, 10},     // ground impacts: plain, soft, wet
        {4007, 0xFF80C040u, kSampleEffectSparks, 10},
        {4008, 0xFF60A0FFu, kSampleEffectSparks, 10},
        {2117, 0xFF60A0FFu, kSampleEffectAura, 20},       // lights on actor models
        {3167, 0xFFFF6060u, kSampleEffectAura, 20},
        {3168, 0xFF60FF80u, kSampleEffectAura, 20},
        {3169, 0xFFFFFF60u, kSampleEffectAura, 20},
        {3180, 0xFFC080FFu, kSampleEffectAura, 20},
        {kSampleCharacterGlow, 0x60FFD080u, kSampleEffectSmallGlow, 5},
    };
    for (const auto& d : kDefinitions) {
        S_EFFECT_DEFINITION_DESC desc;
        desc.nId = d.id;
        desc.nColour = d.colour;
        desc.nFileIndex = static_cast<std::uint16_t>(d.file);
        desc.nPriority = d.priority;
        definitions.push_back(desc);
    }
}

} // namespace tools
