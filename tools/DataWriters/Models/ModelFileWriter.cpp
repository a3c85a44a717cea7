/*
 * Turns a model description into one file image. WriteM1gFile lays down the header, the counts
 * chunk and then the optional chunks; the body functions each fill a buffer of their own, which
 * Chunk or Section wraps once its length is known. Totals that become known late, such as the file
 * size and the chunk and section numbers, are written as zero and patched at the end. M1gCounts
 * walks the same arrays to supply the counts, so a new array usually needs a change in both
 * places.
 */
#include "tools/DataWriters/Models/ModelFileWriter.h"

#include <algorithm>
#include <cstring>

namespace tools {

namespace {

// An append-only little-endian buffer. Bodies are built in separate instances so that their size
// can be written ahead of their bytes.
class CBytes {
public:
    std::vector<uint8_t> b;
    void U8(uint8_t v) { b.push_back(v); }
    void U16(uint16_t v)
    {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(uint8_t(v >> (8 * i)));
    }
    void F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    // Takes exactly four bytes: longer text is cut and shorter text is filled with spaces.
    void Tag(const std::string& s)
    {
        for (int i = 0; i < 4; ++i)
            U8(i < int(s.size()) ? uint8_t(s[i]) : uint8_t(' '));
    }
    void Raw(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); }
    void Zeros(size_t n) { b.insert(b.end(), n, 0); }
    // Aligns to the length of this buffer, not to the position its bytes later take in the file.
    void Pad4()
    {
        while (b.size() % 4)
            U8(0);
    }
    // Patches a 32-bit word at a known place.
    void Put32(size_t at, uint32_t v)
    {
        // The word must have been written already, since this overwrites bytes and does not extend
        // the buffer.
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    }
};

// Rounds up to a multiple of four: 5 gives 8, 8 stays 8 and 0 stays 0.
uint32_t Round4(size_t n)
{
    return uint32_t((n + 3) & ~size_t(3));
}

// The size word covers the 12 header bytes as well as the body, so adding it to a chunk's start
// reaches the next chunk.
void Chunk(CBytes& out, const std::string& magic, const std::string& version, const std::vector<uint8_t>& body)
{
    out.Tag(magic);
    out.Tag(version);
    out.U32(uint32_t(12 + body.size()));
    out.Raw(body);
}

// Writes the node offset, six 16-bit words, both index tables back to back, padding, the gap and
// then 48 bytes a node.
std::vector<uint8_t> SkeletonBody(const S_M1G_SKELETON& s)
{
    CBytes c;
    const uint32_t tableBytes = Round4((s.table0.size() + s.table1.size()) * 2);
    // The terms are the chunk header, this offset word, the six 16-bit words, the padded tables
    // and the gap. Three table entries take 6 bytes, rounded to 8, which gives 36 without a gap.
    // Any change to the layout below must be made here too.
    const uint32_t nodesAt = 12 + 4 + 12 + tableBytes + s.nGapBytes; // measured from the chunk start
    c.U32(nodesAt);
    // The node and table counts are narrowed to 16 signed bits, so each must stay at or below
    // 32767.
    const int16_t w[6] = {s.nWord0, s.nWord1, int16_t(s.nodes.size()), int16_t(s.table0.size()),
                          int16_t(s.table1.size()), s.nWord5};
    for (int16_t v : w)
        c.U16(uint16_t(v));
    for (int16_t v : s.table0)
        c.U16(uint16_t(v));
    for (int16_t v : s.table1)
        c.U16(uint16_t(v));
    // The 16 bytes ahead of the tables are already a multiple of four, so this adds the same
    // padding that Round4 put into the offset.
    c.Pad4();
    c.Zeros(s.nGapBytes);
    for (const S_M1G_NODE& n : s.nodes) {
        for (float f : n.afScale)
            c.F32(f);
        c.U32(uint32_t(n.nParent));
        for (float f : n.afRotation)
            c.F32(f);
        for (float f : n.afTranslation)
            c.F32(f);
        c.F32(n.fExtra);
    }
    return c.b;
}

// Unlike a chunk, a section has no version word, so its header adds 8 bytes to the size rather
// than 12.
void Section(CBytes& g, uint32_t type, const CBytes& body)
{
    g.U32(type);
    g.U32(uint32_t(8 + body.b.size()));
    g.Raw(body.b);
}

// Writes two zero words, the bounds and a section count, then the sections in rising type order.
// An empty array gives no section at all, so the count has to be gathered along the way.
std::vector<uint8_t> GeometryBody(const S_M1G_MODEL& m)
{
    const uint32_t version = M1gVersionWord(m.geometryVersion);
    // The limits are the version words of "0400" and "1400". Version "1400" therefore has usage
    // words but short group headers, and "1500" has both extensions.
    const bool usage = version > 0x30303430u;
    const bool longGroups = version > 0x30303431u;
    CBytes g;
    g.U32(0);
    g.U32(0);
    for (float f : m.boundsMin)
        g.F32(f);
    for (float f : m.boundsMax)
        g.F32(f);
    // Remembers where the count lies (byte 32 of the body) so that it can be patched after the
    // last section.
    const size_t countAt = g.b.size();
    g.U32(0);
    uint32_t sections = 0;
    if (!m.records1.empty()) {
        CBytes s;
        s.U32(uint32_t(m.records1.size()));
        s.U32(0);
        for (const auto& r : m.records1)
            s.Raw(std::vector<uint8_t>(r.begin(), r.end()));
        Section(g, 1, s);
        ++sections;
    }
    if (!m.textureLists.empty()) {
        CBytes s;
        s.U32(uint32_t(m.textureLists.size()));
        for (const auto& t : m.textureLists) {
            s.U32(t.nUnused);
            s.U32(uint32_t(t.items.size()));
            s.U32(t.nA);
            s.U32(t.nB);
            for (const auto& it : t.items)
                for (uint32_t w : it)
                    s.U32(w);
        }
        Section(g, 2, s);
        ++sections;
    }
    if (!m.paramSets.empty()) {
        CBytes s;
        s.U32(uint32_t(m.paramSets.size()));
        for (const auto& set : m.paramSets) {
            s.U32(uint32_t(set.size()));
            for (const auto& p : set) {
                // The entry size counts its four header words and the unpadded name and value: a
                // 5-byte name with a 4-byte value gives 25.
                s.U32(uint32_t(16 + p.name.size() + p.value.size()));
                s.U32(uint32_t(p.name.size()));
                s.U32(p.nC);
                s.U32(p.nD);
                s.Raw(std::vector<uint8_t>(p.name.begin(), p.name.end()));
                s.Raw(p.value);
            }
        }
        Section(g, 3, s);
        ++sections;
    }
    if (!m.vertexBuffers.empty()) {
        CBytes s;
        s.U32(uint32_t(m.vertexBuffers.size()));
        for (const auto& v : m.vertexBuffers) {
            s.U32(v.nUnused);
            s.U32(v.nStride);
            s.U32(v.nCount);
            if (usage)
                s.U32(v.nUsage);
            // The data goes out as it is, without padding or a check, so its length must equal
            // stride times count for the next buffer to be found.
            s.Raw(v.data);
        }
        Section(g, 4, s);
        ++sections;
    }
    if (!m.layouts.empty()) {
        CBytes s;
        s.U32(uint32_t(m.layouts.size()));
        for (const auto& l : m.layouts) {
            s.U32(uint32_t(l.buffers.size()));
            for (uint32_t b : l.buffers)
                s.U32(b);
            s.U32(uint32_t(l.elements.size()));
            for (const auto& e : l.elements) {
                s.U16(e.nStream);
                s.U16(e.nOffset);
                s.U8(e.nType);
                s.U8(e.nUnused);
                s.U8(e.nUsage);
                s.U8(e.nUsageIndex);
            }
        }
        Section(g, 5, s);
        ++sections;
    }
    if (!m.palettes.empty()) {
        CBytes s;
        s.U32(uint32_t(m.palettes.size()));
        for (const auto& p : m.palettes) {
            s.U32(uint32_t(p.size()));
            for (const auto& e : p)
                for (uint32_t w : e)
                    s.U32(w);
        }
        Section(g, 6, s);
        ++sections;
    }
    if (!m.indexBuffers.empty()) {
        CBytes s;
        s.U32(uint32_t(m.indexBuffers.size()));
        for (const auto& ib : m.indexBuffers) {
            s.U32(uint32_t(ib.indices.size()));
            s.U32(ib.nBits);
            if (usage)
                s.U32(ib.nUsage);
            for (uint32_t i : ib.indices) {
                // Any width other than 32 is written as 16-bit indices, which keeps just the low
                // half of each value.
                if (ib.nBits == 32)
                    s.U32(i);
                else
                    s.U16(uint16_t(i));
            }
            // An odd number of 16-bit indices would leave the next buffer's words off a 4-byte
            // boundary: three indices take 6 bytes and get 2 more.
            s.Pad4();
        }
        Section(g, 7, s);
        ++sections;
    }
    if (!m.submeshes.empty()) {
        CBytes s;
        s.U32(uint32_t(m.submeshes.size()));
        for (const auto& sm : m.submeshes) {
            for (uint32_t w : sm.words)
                s.U32(w);
            s.U32(uint32_t(sm.ranges.size()));
            for (const auto& r : sm.ranges)
                for (uint32_t w : r)
                    s.U32(w);
        }
        Section(g, 8, s);
        ++sections;
    }
    if (!m.groups.empty()) {
        CBytes s;
        s.U32(uint32_t(m.groups.size()));
        for (const auto& gr : m.groups) {
            s.U32(gr.nSkeleton);
            s.U32(gr.nList);
            s.U32(gr.nWord2);
            s.U32(gr.nFirstKind);
            // Items of the first kind must come first in the list. nFirstKind may not exceed the
            // item count, or this unsigned subtraction wraps to a huge number.
            s.U32(uint32_t(gr.items.size()) - gr.nFirstKind);
            if (longGroups)
                for (uint32_t w : gr.ranges)
                    s.U32(w);
            for (const auto& it : gr.items) {
                // The pass name fills a fixed 16-byte field: short names are padded with zeros,
                // and a name of 16 or more characters leaves no terminator.
                for (size_t i = 0; i < 16; ++i)
                    s.U8(i < it.pass.size() ? uint8_t(it.pass[i]) : 0);
                s.U32(it.nWord4);
                s.U32(it.nWord5);
                s.U32(uint32_t(it.submeshes.size()));
                for (uint32_t w : it.submeshes)
                    s.U32(w);
            }
        }
        Section(g, 9, s);
        ++sections;
    }
    // Raw sections are written and counted even when their body is empty, and they keep the type
    // given by the caller.
    for (const auto& raw : m.extraSections) {
        CBytes s;
        s.Raw(raw.body);
        Section(g, raw.nTag, s);
        ++sections;
    }
    g.Put32(countAt, sections);
    return g.b;
}

// Writes the number of blocks, then up to two blocks: type 1 for cloth and type 2 for ponytails.
// Each has a type word, a size word and a body that starts with its record count.
std::vector<uint8_t> ClothBody(const S_M1G_MODEL& m)
{
    CBytes c;
    c.U32(uint32_t((m.cloth.empty() ? 0 : 1) + (m.ponytails.empty() ? 0 : 1)));
    if (!m.cloth.empty()) {
        c.U32(1);
        CBytes blk;
        blk.U32(uint32_t(m.cloth.size()));
        for (const auto& r : m.cloth) {
            // Works on a copy, so the caller's model stays unchanged and whatever it holds in
            // words 1 to 5 is replaced by the real array sizes.
            std::array<uint32_t, 21> w = r.words;
            w[1] = uint32_t(r.positions.size());
            w[2] = uint32_t(r.mArray.size() / 48);
            w[3] = uint32_t(r.indices3.size());
            w[4] = uint32_t(r.indices4.size());
            w[5] = uint32_t(r.indices5.size());
            for (uint32_t v : w)
                blk.U32(v);
            for (const auto& p : r.positions)
                for (float f : p)
                    blk.F32(f);
            // The neighbour table has no count of its own; it must hold one entry for each
            // position, or the arrays behind it shift.
            blk.Raw(r.neighbours);
            blk.Raw(r.mArray);
            for (uint32_t v : r.indices3)
                blk.U32(v);
            for (uint32_t v : r.indices4)
                blk.U32(v);
            for (uint32_t v : r.indices5)
                blk.U32(v);
        }
        c.U32(uint32_t(4 + blk.b.size())); // the block size counts from its own word
        c.Raw(blk.b);
    }
    if (!m.ponytails.empty()) {
        c.U32(2);
        CBytes blk;
        blk.U32(uint32_t(m.ponytails.size()));
        for (const auto& r : m.ponytails) {
            std::array<uint32_t, 16> w = r.words;
            // The division counts whole 32-byte entries while all bytes are written, so the array
            // must be a multiple of 32 long.
            w[2] = uint32_t(r.nodes.size() / 32);
            w[3] = uint32_t(r.indices.size());
            for (uint32_t v : w)
                blk.U32(v);
            blk.Raw(r.nodes);
            for (uint32_t v : r.indices)
                blk.U32(v);
        }
        // The type word is left out of the size. One record with two segments and one index takes
        // 4 + 64 + 64 + 4 = 136 bytes, so 140 is stored.
        c.U32(uint32_t(4 + blk.b.size()));
        c.Raw(blk.b);
    }
    return c.b;
}

std::vector<uint8_t> ShapeBody(const S_M1G_MODEL& m)
{
    CBytes c;
    // Without groups the body is a single zero word; otherwise a 1, two zero words and the group
    // count come before the groups.
    if (m.shapeGroups.empty()) {
        c.U32(0);
        return c.b;
    }
    c.U32(1);
    c.U32(0);
    c.U32(0);
    c.U32(uint32_t(m.shapeGroups.size()));
    for (const auto& g : m.shapeGroups) {
        c.U32(g.nWord0);
        c.U32(uint32_t(g.shapes.size()));
        for (const auto& s : g.shapes)
            for (float f : s)
                c.F32(f);
    }
    return c.b;
}

}  // namespace

// The first character lands in the lowest byte, so later characters weigh more in comparisons:
// "1500" becomes 0x30303531, and "0500" ranks above "1400". Missing characters count as zero.
uint32_t M1gVersionWord(const std::string& v)
{
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
        w |= uint32_t(i < int(v.size()) ? uint8_t(v[i]) : 0) << (8 * i);
    return w;
}

// Starts from zeros and adds up over the arrays, so a model without a given part leaves that
// part's counts at 0.
std::array<uint32_t, 32> M1gCounts(const S_M1G_MODEL& m)
{
    std::array<uint32_t, 32> f = {};
    f[2] = uint32_t(m.skeletons.size());
    for (const auto& s : m.skeletons) {
        f[0] += uint32_t(s.table0.size());
        f[31] += uint32_t(s.table1.size());
        // This one is a maximum, not a sum: skeletons of 10 and 25 nodes give 25.
        f[1] = std::max(f[1], uint32_t(s.nodes.size()));
    }
    f[3] = uint32_t(m.records1.size());
    f[4] = uint32_t(m.matrices.size());
    f[5] = uint32_t(m.textureLists.size());
    f[6] = uint32_t(m.vertexBuffers.size());
    f[10] = uint32_t(m.paramSets.size());
    for (const auto& set : m.paramSets)
        for (const auto& p : set) {
            ++f[19];
            // Rounds each value by itself before adding: two 5-byte values count as 16, not 12,
            // although the file stores them unpadded.
            f[8] += Round4(p.value.size());
            f[9] += Round4(p.name.size());
        }
    f[13] = uint32_t(m.palettes.size());
    for (const auto& p : m.palettes)
        f[11] += uint32_t(p.size());
    f[14] = uint32_t(m.layouts.size());
    for (const auto& l : m.layouts)
        f[12] += uint32_t(l.buffers.size());
    f[15] = uint32_t(m.indexBuffers.size());
    f[16] = uint32_t(m.groups.size());
    for (const auto& g : m.groups)
        for (const auto& it : g.items) {
            ++f[7];
            f[20] += uint32_t(it.submeshes.size());
        }
    f[18] = uint32_t(m.submeshes.size());
    for (const auto& s : m.submeshes)
        f[17] += uint32_t(s.ranges.size());
    f[21] = uint32_t(m.shapeGroups.size());
    for (const auto& g : m.shapeGroups)
        f[22] += uint32_t(g.shapes.size());
    f[23] = uint32_t(m.ponytails.size());
    for (const auto& p : m.ponytails) {
        f[24] += uint32_t(p.indices.size());
        f[25] += uint32_t(p.nodes.size() / 32);
    }
    f[26] = uint32_t(m.cloth.size());
    for (const auto& c : m.cloth) {
        f[27] += uint32_t(c.indices5.size());
        f[28] += uint32_t(c.positions.size());
        f[29] += uint32_t(c.mArray.size() / 48);
        // Both index arrays share one count, unlike the record's own words 3 and 4, which keep
        // them apart.
        f[30] += uint32_t(c.indices3.size() + c.indices4.size());
    }
    return f;
}

// Assembles the chunks in a fixed order. Given counts replace the computed ones inside the counts
// chunk and affect nothing else.
std::vector<uint8_t> WriteM1gFile(const S_M1G_MODEL& m, const std::array<uint32_t, 32>* counts)
{
    CBytes out;
    out.Tag("_M1G");
    out.Tag("2300");
    out.U32(0); // file size, patched below
    // Offset of the first chunk: the 24 header bytes plus the gap, whose zero bytes are added
    // below.
    out.U32(24 + m.nHeaderGap);
    out.U32(0);
    const size_t chunkCountAt = out.b.size();
    out.U32(0);
    out.Zeros(m.nHeaderGap);

    // Starts at one for the counts chunk, which is written in every case; each later chunk adds
    // itself.
    uint32_t chunks = 1;
    CBytes fm;
    const std::array<uint32_t, 32> f = counts ? *counts : M1gCounts(m);
    for (uint32_t v : f)
        fm.U32(v);
    Chunk(out, "FM1G", "0000", fm.b);
    for (const auto& s : m.skeletons) {
        Chunk(out, "SM1G", "0000", SkeletonBody(s));
        ++chunks;
    }
    // The flag decides, not the array: a set flag with no matrices still writes a chunk, holding a
    // count of 0.
    if (m.bMatrices) {
        CBytes c;
        c.U32(uint32_t(m.matrices.size()));
        for (const auto& mat : m.matrices)
            for (float v : mat)
                c.F32(v);
        Chunk(out, "MM1G", "0000", c.b);
        ++chunks;
    }
    if (m.bGeometry) {
        Chunk(out, "GM1G", m.geometryVersion, GeometryBody(m));
        ++chunks;
    }
    if (m.bCloth) {
        Chunk(out, "ONUN", "0000", ClothBody(m));
        ++chunks;
    }
    if (m.bShapes) {
        Chunk(out, "LLOC", "0000", ShapeBody(m));
        ++chunks;
    }
    for (const auto& raw : m.extraChunks) {
        // The magic is already a number here, so the header is written by hand instead of through
        // Chunk, which takes text.
        out.U32(raw.nTag);
        out.Tag(raw.version);
        out.U32(uint32_t(12 + raw.body.size()));
        out.Raw(raw.body);
        ++chunks;
    }
    // Both patches must wait until the last chunk is in, when the length and the number of chunks
    // are final.
    out.Put32(8, uint32_t(out.b.size()));
    out.Put32(chunkCountAt, chunks);
    return out.b;
}

}  // namespace tools
