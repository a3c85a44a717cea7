#pragma once
// The cape (the CAPE part of a look, 0x0101010E): a cloth hanging from the shoulders to the
// knees behind the back, worn on a copy of the body's skeleton like the other worn parts, its
// sheet skinned to the chest, spine, hips and thighs. The model also carries the cape's cloth
// record for the cloth set (a sheet of kSampleCapeModelColumns x kSampleCapeModelRows particles
// whose top row is pinned to the chest and shoulders, kept off the torso and thighs by the
// body's collision shapes) and a list-0 item (i4 = 1, i5 = 0) that names that record as drawn
// with the cape, so the set steps it.
#include <cstdint>

namespace tools {

struct S_M1G_MODEL;

constexpr std::uint32_t kSampleCapeModelId = 0x0101010E;
constexpr std::uint32_t kSampleCapeModelColumns = 5;
constexpr std::uint32_t kSampleCapeModelRows = 9;

// The cape on `body`'s skeleton (the body model with its collision shapes).
S_M1G_MODEL SampleCapeModel(const S_M1G_MODEL& body);

}  // namespace tools
