#pragma once
// Writer of particle-system images on the image builder: the 72-byte header (size, ready flag,
// the four list counts, links to the four tables, fade mode and duration, run-time words,
// pre-warm count and step), the four tables of links that follow it, and the 400-byte
// generator records with their emitter and animator link tables. Links are labels ("" = none).
#include "tools/DataWriters/Effects/EffectImageBuilder.h"
#include "tools/DataWriters/Effects/ParticleRecordWriters.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct S_PARTICLE_SYSTEM_DESC {
    std::vector<std::string> generators, emitters, groups, fields;
    uint32_t nReady = 0;
    uint16_t nStopping = 0;
    uint16_t nFadeMode = 0;
    float fFadeDuration = 0.0f;
    int32_t nPrewarmCount = 0;
    float fPrewarmStep = 0.0f;
    // Written into the run-time words (fade time, fade factor, owner): the copy clears them.
    uint32_t nRunTimeFill = 0;
};
// The header at the builder's current end (which should be the image's start), then the four
// tables in the order generators, emitters, groups, fields. The size word is left 0 until
// FinishParticleSystem.
void WriteParticleSystemHeader(CEffectImageBuilder& b, const S_PARTICLE_SYSTEM_DESC& d);
// The finished image with its size word (offset 0) set to the builder's size; empty when a
// label is missing.
std::vector<uint8_t> FinishParticleSystem(CEffectImageBuilder& b);

struct S_PARTICLE_GENERATOR_DESC {
    uint32_t nSize = 400;
    uint32_t nFlags = 0x11;   // particles per second, emitting
    float fTimeEmitted = 0.0f;
    // The ten values in record order (offsets 12 .. 48) and their initial copies (52 .. 88).
    std::array<float, 10> values = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<float, 10> initial = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    float fRate = 0.0f;
    float fInitialRate = 0.0f;
    float fCarry = 0.0f;
    std::string volume, pristineVolume, image;
    std::vector<std::string> emitters, animators;
    S_ATTACH_FRAME_DESC frame;
};
// 400 bytes, then the emitter link table and the animator link table when present.
void WriteParticleGenerator(CEffectImageBuilder& b, const S_PARTICLE_GENERATOR_DESC& d);

} // namespace tools
