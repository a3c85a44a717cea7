#pragma once
// The cape (the CAPE part of a look, 0x0101010E): a cloth sheet hanging from the shoulders to
// the knees behind the back, worn on a copy of the body's skeleton like the other worn parts.
// The model carries the cape's cloth record for the cloth set (a sheet of
// kSampleCapeModelColumns x kSampleCapeModelRows particles whose top row is pinned to the chest
// and shoulders, kept off the torso and thighs by the body's collision shapes), and its one
// mesh-group item (i4 = 1, i5 = 0) draws that record: the sheet's vertices are skinned to the
// particles (in bands of rows, each band's palette entries naming their particles in word 1),
// so the cape is drawn where the cloth hangs.
#include <array>
#include <cstdint>

#include "tools/DataWriters/Models/ClothRecordWriter.h"

namespace tools {

struct S_M1G_MODEL;

constexpr std::uint32_t kSampleCapeModelId = 0x0101010E;
constexpr std::uint32_t kSampleCapeModelColumns = 5;
constexpr std::uint32_t kSampleCapeModelRows = 9;

// A cape sheet of width x height particles hung from the body's chest node (3) with its top
// left particle at `origin`: rows run down and to -x, chained both ways, with the drag,
// stiffness, stretch limit, friction and step rate every sample cape shares. The caller adds
// the palette, the collision groups and the pin slots.
S_CLOTH_GRID SampleCapeClothGrid(std::uint32_t width, std::uint32_t height, float spacing,
                                 const std::array<float, 3>& origin);

// The cape on `body`'s skeleton (the body model with its collision shapes).
S_M1G_MODEL SampleCapeModel(const S_M1G_MODEL& body);

}  // namespace tools
