#pragma once

#include <cstdint>
#include <vector>

namespace tools {

struct S_M1G_MODEL;
struct S_M1G_PARAM;

// Appends a float or a 32-bit word, little-endian, to a vertex buffer's bytes.
void PutFloat(std::vector<std::uint8_t>& v, float f);
void PutWord(std::vector<std::uint8_t>& v, std::uint32_t w);

// The parameter vDiffuse, a white colour.
S_M1G_PARAM DiffuseParam();

// Marks a model as holding version-1500 geometry and gives it light record 0, a white colour,
// as every sample model has.
void MarkSampleGeometry(S_M1G_MODEL& model);

// A box's faces in the order +x -x +y -y +z -z: the four corners of each (1 takes the high end
// of that axis), its outward normal, and the corners' texture coordinates.
extern const int kBoxCorners[6][4][3];
extern const float kBoxNormals[6][3];
extern const float kBoxUv[4][2];

} // namespace tools
