#pragma once
// The two file forms of a body-shape table: "BDF" (dense: one {x, y, z, w} float vector per
// bone, kept as one block with its 16-byte header) and "BDAT" (sparse: {bone, x, y, z} records,
// expanded into the dense form with every other bone at (1, 1, 1, 0)).
#include "Client/Data/Files/InputStream.h"

#include <cstdint>
#include <memory>
#include <vector>

constexpr uint32_t kBodyShapeHeaderSize = 16;
constexpr uint32_t kBodyShapeEntrySize = 16;
// Bones of the expanded "BDAT" table by gender index.
constexpr int32_t kBodyShapeBones[2] = {60, 62};

// A dense body-shape table: the 16-byte header (magic at 0, version at 4, entry count at 8,
// total size at 12) and the entries after it.
struct S_BODY_SHAPE_TABLE {
    std::vector<uint8_t> block;

    int32_t GetCount() const;
    // Entry i as four floats; false past the count.
    bool GetEntry(int32_t i, float out[4]) const;
};

// A "BDF" table read whole; null unless the magic ("BDF" and a zero byte) and version ("0000")
// match, the total size lies between 16 and the bytes the stream holds, the entries fit in the
// total size and every byte arrives.
std::unique_ptr<S_BODY_SHAPE_TABLE> ReadBdfTable(qel2::IInputStream& stream);
// The same checks for a "BDAT" table (magic "BDAT"); the block keeps the sparse records.
std::unique_ptr<S_BODY_SHAPE_TABLE> ReadBdatTable(qel2::IInputStream& stream);
// A "BDAT" table expanded to the dense form for gender 0 (60 bones) or 1 (62 bones). Records
// whose bone lies outside the table are skipped. Null when the "BDAT" table cannot be read or
// the gender is neither 0 nor 1.
std::unique_ptr<S_BODY_SHAPE_TABLE> ConvertBdatTable(qel2::IInputStream& stream, int32_t gender);
