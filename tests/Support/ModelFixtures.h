// Pieces of the model file fixtures that several test programs build with the model writer.
#pragma once

#include "tools/DataWriters/Models/ModelFileWriter.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace testing_support {

// The bytes of the floats in the order given, as vertex data stores them.
inline std::vector<uint8_t> FloatBytes(std::initializer_list<float> values)
{
    std::vector<uint8_t> out;
    for (float f : values) {
        uint8_t b[4];
        std::memcpy(b, &f, 4);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

// Adds an index buffer of the triangle 0, 1, 2, a submesh drawing it over range, and a list-0
// group of kind 1 drawing that submesh in the "STD" pass; returns a copy of the group.
inline tools::S_M1G_GROUP AddTriangleDraw(tools::S_M1G_MODEL& m, const std::array<uint32_t, 5>& range)
{
    tools::S_M1G_INDEX_BUFFER ib;
    ib.indices = {0, 1, 2};
    m.indexBuffers.push_back(ib);
    tools::S_M1G_SUBMESH sm;
    sm.ranges.push_back(range);
    m.submeshes.push_back(sm);
    tools::S_M1G_GROUP g;
    g.nFirstKind = 1;
    tools::S_M1G_ITEM item;
    item.pass = "STD";
    item.submeshes = {0};
    g.items.push_back(item);
    m.groups.push_back(g);
    return g;
}

} // namespace testing_support
