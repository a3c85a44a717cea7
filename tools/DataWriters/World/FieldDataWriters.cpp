/*
 * Turns plain descriptions into the bytes of several field file formats. The tagged ones start
 * with Frame, which makes a zeroed header, and end with Finish, which stores the total size. In
 * between, a table or node is reserved at the end of the buffer, its parts are appended behind it,
 * and their offsets are put back into the reserved slots; the slot of an absent part stays zero.
 * Offsets count from the file, the table or the node, depending on the format. The field blocks
 * and the zone table are bare, without a tag.
 */
#include "tools/DataWriters/World/FieldDataWriters.h"

#include "Client/Data/Formats/ZoneTable.h"

#include <cstring>

namespace tools {

namespace {

// Grows the buffer with zeros when the write ends past it, so writing at or beyond the end
// appends, and skipped bytes read as zero. Writes inside leave the size alone.
void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    if (b.size() < at + 4)
        b.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Put16(Bytes& b, std::size_t at, std::uint16_t v)
{
    if (b.size() < at + 2)
        b.resize(at + 2, 0);
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutFloat(Bytes& b, std::size_t at, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, at, v);
}

// A block of headerSize bytes with the tag at 0; the size word is set by Finish.
Bytes Frame(const char* tag, std::size_t headerSize)
{
    Bytes b(headerSize, 0);
    // The tag must have eight characters; its terminating zero isn't copied.
    std::memcpy(b.data(), tag, 8);
    return b;
}

// Has to come last, since the size word counts what the buffer holds at that moment.
Bytes Finish(Bytes b)
{
    Put32(b, 8, static_cast<std::uint32_t>(b.size()));
    return b;
}

std::uint32_t Here(const Bytes& b)
{
    return static_cast<std::uint32_t>(b.size());
}

// Appends a 36-byte vertex block {0, stream 0, count, vertices} and returns where it stands.
std::uint32_t AppendVertexBlock(Bytes& b, const std::vector<std::array<float, 9>>& vertices)
{
    const std::uint32_t at = Here(b);
    // This write also creates the two zero words before it. An empty vertex list still gives a
    // 12-byte block.
    Put32(b, at + 8, static_cast<std::uint32_t>(vertices.size()));
    for (std::size_t i = 0; i < vertices.size(); ++i)
        for (int k = 0; k < 9; ++k)
            PutFloat(b, at + 12 + 36 * i + 4 * k, vertices[i][k]);
    return at;
}

std::uint32_t AppendSubMesh(Bytes& b, const S_TDF_SUBMESH_DESC& sm)
{
    const std::uint32_t at = Here(b);
    b.resize(at + 48, 0);
    Put16(b, at + 8, sm.nTexture);
    Put32(b, at + 12, sm.nRotationType);
    Put32(b, at + 16, sm.nTiling);
    Put32(b, at + 20, static_cast<std::uint32_t>(sm.indices.size()));
    for (std::size_t i = 0; i < sm.indices.size(); ++i)
        Put16(b, at + 48 + 2 * i, sm.indices[i]);
    // Three indices take 6 bytes, so two zeros follow and the next block starts on a multiple of
    // four.
    while (b.size() % 4)
        b.push_back(0);
    return at;
}

} // namespace

Bytes BuildMot(const Bytes& dataBlock, const std::vector<S_MOT_NODE_DESC>& nodes)
{
    Bytes b = Frame("MOT10001", 24);
    if (!dataBlock.empty()) {
        Put32(b, 16, Here(b));
        b.insert(b.end(), dataBlock.begin(), dataBlock.end());
        while (b.size() % 4)
            b.push_back(0);
    }
    const std::uint32_t first = Here(b);
    // All records are reserved before any payload, so record n stands at first + 92 * n and
    // children can be addressed by index alone.
    b.resize(first + 92 * nodes.size(), 0);
    if (!nodes.empty())
        Put32(b, 20, first);
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        const std::uint32_t node = first + 92 * static_cast<std::uint32_t>(n);
        for (int k = 0; k < 6; ++k)
            PutFloat(b, node + 4 * k, nodes[n].box[k]);
        // Offsets count from the node that holds them: node 0 stores its child at index 2 as 184.
        // A child earlier in the array wraps to a negative offset in two's complement. A negative
        // index means no child.
        for (int i = 0; i < 8; ++i)
            if (nodes[n].children[i] >= 0)
                Put32(b, node + 48 + 4 * i, first + 92 * nodes[n].children[i] - node);
    }
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        const std::uint32_t node = first + 92 * static_cast<std::uint32_t>(n);
        for (int i = 0; i < 3; ++i) {
            if (nodes[n].data[i].empty())
                continue;
            Put32(b, node + 80 + 4 * i, Here(b) - node);
            b.insert(b.end(), nodes[n].data[i].begin(), nodes[n].data[i].end());
            while (b.size() % 4)
                b.push_back(0);
        }
    }
    return Finish(b);
}

std::array<float, 9> TdfVertex(float x, float y, float z, float nx, float ny, float nz, std::uint32_t colour, float u,
                               float v)
{
    // The colour travels through the float array as raw bits, which PutFloat writes out again; it
    // must only be copied, never calculated with.
    float bits;
    std::memcpy(&bits, &colour, 4);
    return {x, y, z, nx, ny, nz, bits, u, v};
}

std::vector<std::uint16_t> TdfGridStrip(int stride, int i0, int i1, int j0, int j1)
{
    // Columns i0 to i1 are both included, while j1 is one past the last row of cells. With stride
    // 3, columns 0 to 1 and j from 0 to 2 the strip is 3, 0, 4, 1, the join 1, 6, then 6, 3, 7, 4.
    // An empty j range gives an empty strip.
    std::vector<std::uint16_t> out;
    for (int j = j0; j < j1; ++j) {
        // The row joins the previous one through two degenerate triangles, an even number of
        // indices, so every row keeps the first row's winding.
        if (!out.empty()) {
            out.push_back(out.back());
            out.push_back(static_cast<std::uint16_t>((j + 1) * stride + i0));
        }
        // The far row first: with x along i and z along j every triangle then turns the way the
        // terrain draw keeps (it culls the other turn), seen from above.
        for (int i = i0; i <= i1; ++i) {
            out.push_back(static_cast<std::uint16_t>((j + 1) * stride + i));
            out.push_back(static_cast<std::uint16_t>(j * stride + i));
        }
    }
    return out;
}

Bytes BuildTdf(const std::vector<S_TDF_MESH_DESC>& meshes)
{
    Bytes b = Frame("TDF10001", 32);
    const std::uint32_t table = Here(b);
    Put32(b, 28, table);
    Put32(b, table + 4, static_cast<std::uint32_t>(meshes.size()));
    // Each mesh has two words here: the first stays zero, the second takes the offset, counted
    // from the table.
    b.resize(table + 8 + 8 * meshes.size(), 0);
    for (std::size_t k = 0; k < meshes.size(); ++k) {
        const S_TDF_MESH_DESC& mesh = meshes[k];
        const std::uint32_t node = Here(b);
        Put32(b, table + 12 + 8 * k, node - table);
        const std::uint32_t m = static_cast<std::uint32_t>(mesh.subMeshes.size());
        // The head and its sub-mesh slots (76 bytes for two) are reserved first; otherwise the
        // vertex block would land in them.
        b.resize(node + 68 + 4 * m, 0);
        Put32(b, node + 64, m);
        Put32(b, node + 44, AppendVertexBlock(b, mesh.verticesA) - node);
        // verticesB is written only together with a second list and is left out without one.
        if (!mesh.secondList.empty()) {
            Put32(b, node + 48, AppendVertexBlock(b, mesh.verticesB) - node);
            const std::uint32_t list = Here(b);
            Put32(b, node + 52, list - node);
            Put32(b, list + 4, static_cast<std::uint32_t>(mesh.secondList.size()));
            b.resize(list + 8 + 4 * mesh.secondList.size(), 0);
            // These offsets count from the list, not from the node as the mesh's own sub-meshes
            // do.
            for (std::size_t i = 0; i < mesh.secondList.size(); ++i)
                Put32(b, list + 8 + 4 * i, AppendSubMesh(b, mesh.secondList[i]) - list);
        }
        for (std::uint32_t i = 0; i < m; ++i)
            Put32(b, node + 68 + 4 * i, AppendSubMesh(b, mesh.subMeshes[i]) - node);
    }
    return Finish(b);
}

Bytes BuildOdf(const std::vector<S_ODF_RECORD_DESC>& records)
{
    Bytes b = Frame("ODF20001", 20);
    const std::uint32_t table = Here(b);
    Put32(b, 12, table);
    Put32(b, table + 4, static_cast<std::uint32_t>(records.size()));
    // Three words and 26 floats fill 116 of a record's 120 bytes; the last word stays zero. Record
    // 1 starts at 28 + 120 = 148.
    b.resize(table + 8 + 120 * records.size(), 0);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::size_t r = table + 8 + 120 * i;
        Put32(b, r + 0, records[i].nObjectId);
        Put32(b, r + 4, records[i].nPlacementKey);
        Put32(b, r + 8, records[i].nState);
        for (int k = 0; k < 10; ++k)
            PutFloat(b, r + 12 + 4 * k, records[i].box[k]);
        for (int k = 0; k < 16; ++k)
            PutFloat(b, r + 52 + 4 * k, records[i].transform[k]);
    }
    return Finish(b);
}

std::uint32_t MpfModelOffset(const std::vector<S_MPF_MODEL_DESC>& models, std::size_t i)
{
    // Repeats the layout of BuildMpf, so the two must change together. With two models, the first
    // having 3 textures, model 1 stands at 20 + 8 + 8 + 20 = 56 from the start of the file;
    // BuildMpf stores it as 36, counted from the table.
    std::uint32_t at = 20 + 8 + 4 * static_cast<std::uint32_t>(models.size());
    for (std::size_t k = 0; k < i; ++k)
        at += 8 + 4 * static_cast<std::uint32_t>(models[k].textures.size());
    return at;
}

Bytes BuildMpf(const std::vector<S_MPF_MODEL_DESC>& models)
{
    Bytes b = Frame("MPF20001", 20);
    const std::uint32_t table = Here(b);
    Put32(b, 16, table);
    Put32(b, table + 4, static_cast<std::uint32_t>(models.size()));
    b.resize(table + 8 + 4 * models.size(), 0);
    for (std::size_t i = 0; i < models.size(); ++i) {
        const std::uint32_t at = Here(b);
        Put32(b, table + 8 + 4 * i, at - table);
        Put16(b, at, models[i].nModel);
        Put16(b, at + 2, 0);
        Put32(b, at + 4, static_cast<std::uint32_t>(models[i].textures.size()));
        for (std::size_t t = 0; t < models[i].textures.size(); ++t)
            Put32(b, at + 8 + 4 * t, models[i].textures[t]);
    }
    return Finish(b);
}

Bytes FieldIdCounterBlock(std::int32_t nextIdB)
{
    Bytes b;
    Put32(b, 0, static_cast<std::uint32_t>(nextIdB));
    return b;
}

Bytes FieldBlockList(const std::vector<std::array<std::int32_t, 2>>& entries)
{
    Bytes b;
    // Entries are 8-byte pairs behind the count, so entry 1 starts at 12. An empty list still
    // gives a 4-byte block.
    Put32(b, 0, static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Put32(b, 4 + 8 * i, static_cast<std::uint32_t>(entries[i][0]));
        Put32(b, 8 + 8 * i, static_cast<std::uint32_t>(entries[i][1]));
    }
    return b;
}

Bytes FieldEffectList(const std::vector<S_FIELD_EFFECT_DESC>& entries)
{
    Bytes b;
    Put32(b, 0, static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t at = 4 + 20 * i;
        Put32(b, at, entries[i].nEffectSet);
        Put32(b, at + 4, entries[i].nActive);
        for (int k = 0; k < 3; ++k)
            PutFloat(b, at + 8 + 4 * k, entries[i].position[k]);
    }
    return b;
}

Bytes OlfObjectTable(const std::vector<std::array<std::uint32_t, 2>>& objects)
{
    Bytes b;
    Put32(b, 0, static_cast<std::uint32_t>(objects.size()));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        Put32(b, 4 + 8 * i, objects[i][0]);
        Put32(b, 8 + 8 * i, objects[i][1]);
    }
    return b;
}

Bytes BuildOlf(const Bytes& table)
{
    Bytes b = Frame("OLF10001", 16);
    // Only a table without bytes leaves the offset unset. OlfObjectTable returns a count even for
    // no objects, so its result is never empty here.
    if (!table.empty()) {
        Put32(b, 12, Here(b));
        b.insert(b.end(), table.begin(), table.end());
    }
    return Finish(b);
}

Bytes BuildOpf(const std::vector<S_OPF_ENTRY_DESC>& entries)
{
    Bytes b = Frame("OPF10001", 16);
    const std::uint32_t table = Here(b);
    Put32(b, 12, table);
    Put32(b, table + 4, static_cast<std::uint32_t>(entries.size()));
    b.resize(table + 8 + 8 * entries.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const S_OPF_ENTRY_DESC& e = entries[i];
        const std::uint32_t at = Here(b);
        Put32(b, table + 8 + 8 * i, e.nKey);
        Put32(b, table + 12 + 8 * i, at - table);
        // The fixed fields end with the part count at 84, and 8 bytes per part follow: three parts
        // make 112. Words not written below, such as those at 0 and 36, stay zero.
        b.resize(at + 88 + 8 * e.parts.size(), 0);
        for (int k = 0; k < 3; ++k) {
            PutFloat(b, at + 4 + 4 * k, e.boxMin[k]);
            PutFloat(b, at + 16 + 4 * k, e.boxMax[k]);
        }
        Put32(b, at + 28, e.nType);
        Put32(b, at + 32, e.nAux);
        Put32(b, at + 40, e.nGroup);
        for (int s = 0; s < 7; ++s)
            Put32(b, at + 56 + 4 * s, e.stateKeys[s]);
        Put32(b, at + 84, static_cast<std::uint32_t>(e.parts.size()));
        for (std::size_t p = 0; p < e.parts.size(); ++p) {
            Put32(b, at + 88 + 8 * p, e.parts[p][0]);
            Put32(b, at + 92 + 8 * p, e.parts[p][1]);
        }
    }
    return Finish(b);
}

Bytes BuildOgf(const std::vector<S_OGF_ENTRY_DESC>& entries)
{
    Bytes b = Frame("OGF10001", 16);
    const std::uint32_t list = Here(b);
    Put32(b, 12, list);
    Put32(b, list + 4, static_cast<std::uint32_t>(entries.size()));
    b.resize(list + 8 + 4 * entries.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::uint32_t at = Here(b);
        Put32(b, list + 8 + 4 * i, at - list);
        // Creates the entry's 8-byte head with a zero first word. The extra bytes follow as they
        // are; five of them make 16 bytes with the padding.
        Put32(b, at + 4, entries[i].nIdWord);
        b.insert(b.end(), entries[i].extra.begin(), entries[i].extra.end());
        while (b.size() % 4)
            b.push_back(0);
    }
    return Finish(b);
}

Bytes BuildTcf(const S_TCF_DESC& d)
{
    Bytes b = Frame("TCF10001", 36);
    Put32(b, 16, d.nCoarseSizeX);
    Put32(b, 20, d.nCoarseSizeZ);
    Put32(b, 24, d.nCoarseRows);
    Put32(b, 28, d.nCoarseColumns);
    const std::size_t coarse = std::size_t(d.nCoarseRows) * d.nCoarseColumns;
    // One offset slot per coarse cell stands between header and fine grid, so 2 x 3 coarse cells
    // put the grid at 60.
    b.resize(36 + 4 * coarse, 0);
    const std::uint32_t grid = Here(b);
    Put32(b, 32, grid);
    Put32(b, grid + 4, d.nCellSizeX);
    Put32(b, grid + 8, d.nCellSizeZ);
    Put32(b, grid + 12, d.nRows);
    Put32(b, grid + 16, d.nColumns);
    for (std::size_t i = 0; i < d.heights.size(); ++i)
        Put32(b, grid + 20 + 4 * i, static_cast<std::uint32_t>(d.heights[i]));
    // The flags start right after the last height given, so the number of heights decides where
    // they stand.
    b.insert(b.end(), d.flags.begin(), d.flags.end());
    while (b.size() % 4)
        b.push_back(0);
    // Blocks beyond the number of coarse cells are dropped. These offsets count from the start of
    // the file.
    for (std::size_t i = 0; i < coarse && i < d.coarseBlocks.size(); ++i) {
        if (d.coarseBlocks[i].empty())
            continue;
        Put32(b, 36 + 4 * i, Here(b));
        b.insert(b.end(), d.coarseBlocks[i].begin(), d.coarseBlocks[i].end());
    }
    return Finish(b);
}

Bytes BuildZoneTable(const std::vector<S_ZONE_DESC>& zones, float waterLevel)
{
    // Bytes 0 to 11 stay zero. Finish must not be used here, as it would write a size at 8.
    Bytes b(20 + 40 * zones.size(), 0);
    std::uint32_t levelBits = 0;
    std::memcpy(&levelBits, &waterLevel, 4);
    Put32(b, 12, levelBits);
    Put32(b, 16, static_cast<std::uint32_t>(zones.size()));
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const std::size_t r = 20 + 40 * i;
        Put32(b, r + 0, zones[i].nZoneId);
        Put32(b, r + 8, zones[i].nTerrainBlockSet);
        Put32(b, r + 24, zones[i].nEnvironment);
        Put32(b, r + 36, zones[i].nObjectBlockSet);
        // These places come from ZoneTable.h. Each needs its four bytes inside the 40-byte record
        // and clear of the words written above, or it would overwrite other fields.
        Put32(b, r + kZoneRecordPlacement, zones[i].nPlacement);
        Put32(b, r + kZoneRecordObjectList, zones[i].nObjectList);
        Put32(b, r + kZoneRecordCreationValue, zones[i].nCreationValue);
        Put32(b, r + kZoneRecordObjectType, zones[i].nObjectType);
        Put32(b, r + kZoneRecordTerrain, zones[i].nTerrain);
        Put32(b, r + kZoneRecordFurther, zones[i].nFurther);
    }
    return b;
}

} // namespace tools
