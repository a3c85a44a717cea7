/*
 * Box tables and byte helpers for building sample vertex data, plus the white parameter and light
 * record that Finish gives a model.
 */
#include "tools/DataBuilder/Characters/SampleModelBytes.h"

#include "tools/DataWriters/Models/ModelFileWriter.h"

#include <array>
#include <cstring>

namespace tools {

// Corner c pairs with kBoxUv[c], and AddBox's index pattern 0 2 1, 0 3 2 relies on this order for
// its winding.
const int kBoxCorners[6][4][3] = {
    {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0}},
    {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}, {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}},
    {{1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
};
const float kBoxNormals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
const float kBoxUv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};

void PutFloat(std::vector<std::uint8_t>& v, float f)
{
    std::uint8_t b[4];
    std::memcpy(b, &f, 4);
    v.insert(v.end(), b, b + 4);
}

void PutWord(std::vector<std::uint8_t>& v, std::uint32_t w)
{
    // Shifting fixes the byte order on any host: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        v.push_back(std::uint8_t(w >> (8 * i)));
}

S_M1G_PARAM DiffuseParam()
{
    S_M1G_PARAM p;
    p.name = "vDiffuse";
    p.nC = 0; // kind 0: a constant row, the four floats below
    p.nD = 1;
    for (float f : {1.0f, 1.0f, 1.0f, 1.0f})
        PutFloat(p.value, f);
    return p;
}

void MarkSampleGeometry(S_M1G_MODEL& model)
{
    // Sixteen words, the first four a white colour.
    std::array<std::uint8_t, 64> light = {};
    for (int i = 0; i < 4; ++i) {
        const float one = 1.0f;
        std::memcpy(&light[i * 4], &one, 4);
    }
    // Becomes record 0, which AddMeshGroup's submeshes name, only if records1 is still empty; a
    // second call would append another.
    model.records1.push_back(light);
    model.bGeometry = true;
    model.geometryVersion = "1500";
}

} // namespace tools
