/*
 * Packs cloth, collision shape and ponytail descriptions into fixed-layout records.
 * ClothGridRecord generates a rectangular grid: it takes the parameter words from
 * ClothRecordWords, then adds positions, neighbour links, pinned anchors and chain starts, which
 * refer to points by their row-by-row index. PonytailRecord instead packs a given chain of
 * segments, and CollisionShapeRecord stands alone. Floats are stored by bit pattern and multi-byte
 * fields in byte buffers are little-endian.
 */
#include "tools/DataWriters/Models/ClothRecordWriter.h"

#include <cstring>

namespace tools {

namespace {

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

std::array<uint32_t, 21> ClothRecordWords(int32_t anchorNode, uint32_t paletteIndex, float gravityScale,
                                          float normalDrag, float drag, float bendH, float bendV, float shear,
                                          float stretchLimit, float friction, float stepRate, uint16_t stepMultiplier,
                                          uint8_t attachSprings, float warmUpTime, float warmUpStep)
{
    // Words 1 to 7 stay zero here, and ClothGridRecord later sets word 5.
    std::array<uint32_t, 21> w = {};
    w[0] = uint32_t(anchorNode);  // +0
    w[8] = paletteIndex;          // +32
    w[9] = Bits(gravityScale);    // +36
    w[10] = Bits(normalDrag);     // +40
    w[11] = Bits(drag);           // +44
    w[12] = Bits(bendH);          // +48
    w[13] = Bits(bendV);          // +52
    w[14] = Bits(shear);          // +56
    w[15] = Bits(stretchLimit);   // +60
    w[16] = Bits(friction);       // +64
    w[17] = Bits(stepRate);       // +68
    // Two fields share this word. stepMultiplier 4 with attachSprings 1 gives 0x01000004, and the
    // byte at +74 stays zero.
    w[18] = uint32_t(stepMultiplier) | (uint32_t(attachSprings) << 24); // +72, byte +75
    w[19] = Bits(warmUpTime);     // +76
    w[20] = Bits(warmUpStep);     // +80
    return w;
}

// Adds one 24-byte entry at the end, so the call order decides which point it belongs to. A link
// of -1, used for a missing neighbour, is stored as 0xFFFFFFFF.
void AppendClothNeighbour(std::vector<uint8_t>& out, int32_t left, int32_t right, int32_t up, int32_t down,
                          float restRight, float restDown)
{
    const size_t at = out.size();
    out.resize(at + 24);
    Put32(out, at + 0, uint32_t(left));
    Put32(out, at + 4, uint32_t(right));
    Put32(out, at + 8, uint32_t(up));
    Put32(out, at + 12, uint32_t(down));
    Put32(out, at + 16, Bits(restRight));
    Put32(out, at + 20, Bits(restDown));
}

void AppendClothAnchorFrame(std::vector<uint8_t>& out, const std::array<float, 3>& normal, float normalW,
                            const std::array<float, 4>& weights, uint32_t weightCount,
                            const std::array<uint8_t, 4>& slots)
{
    const size_t at = out.size();
    // The last 8 bytes, +40 to +47, are not written below and keep this zero.
    out.resize(at + 48, 0);
    for (int i = 0; i < 3; ++i)
        Put32(out, at + 4 * i, Bits(normal[i]));
    Put32(out, at + 12, Bits(normalW));
    for (int i = 0; i < 4; ++i)
        Put32(out, at + 16 + 4 * i, Bits(weights[i]));
    Put32(out, at + 32, weightCount);
    for (int i = 0; i < 4; ++i)
        out[at + 36 + i] = slots[i];
}

S_M1G_CLOTH ClothGridRecord(const S_CLOTH_GRID& g)
{
    S_M1G_CLOTH c;
    c.words = ClothRecordWords(g.anchorNode, g.paletteIndex, g.gravityScale, g.normalDrag, g.drag,
                               g.bendStiffnessH, g.bendStiffnessV, g.shearStiffness, g.stretchLimit, g.friction,
                               g.stepRate, g.stepMultiplier, g.attachSprings, g.warmUpTime, g.warmUpStep);
    // Must follow the assignment of c.words, which replaces the whole array and would reset this
    // word to zero.
    c.words[5] = uint32_t(g.collisionGroups.size());
    const int32_t w = int32_t(g.width), h = int32_t(g.height);
    // Positions and neighbour entries are added in the same pass, so entry i of both describes the
    // same point. Rows run towards smaller y, and columnDirection scales the step along x.
    for (int32_t r = 0; r < h; ++r)
        for (int32_t col = 0; col < w; ++col) {
            c.positions.push_back({g.origin[0] + float(col) * g.spacing * g.columnDirection, g.origin[1] - float(r) * g.spacing,
                                   g.origin[2], 1.0f});
            // In a grid 3 wide and 3 high, row 1, column 1 is point 4, with left 3, right 5, up 1
            // and down 7. At an edge the link is -1 and the rest length to the right or down is 0.
            const int32_t i = r * w + col;
            const bool hasRight = col + 1 < w, hasDown = r + 1 < h;
            AppendClothNeighbour(c.neighbours, col > 0 ? i - 1 : -1, hasRight ? i + 1 : -1, r > 0 ? i - w : -1,
                                 hasDown ? i + w : -1, hasRight ? g.spacing : 0.0f, hasDown ? g.spacing : 0.0f);
        }
    // The top row holds points 0 to width - 1, so frame k belongs to point k. Each frame puts its
    // full weight on one slot, and columns beyond the end of pinSlots use slot 0.
    if (g.pinTopRow)
        for (uint32_t k = 0; k < g.width; ++k) {
            const uint8_t slot = k < g.pinSlots.size() ? g.pinSlots[k] : 0;
            AppendClothAnchorFrame(c.mArray, {0.0f, 0.0f, 1.0f}, 0.0f, {1.0f, 0.0f, 0.0f, 0.0f}, 1,
                                   {slot, 0, 0, 0});
        }
    // Only the first point of a column is listed, which in row 0 is the column number. A single
    // row has no vertical links and gets no chains.
    if (g.verticalChains && h > 1)
        for (int32_t col = 0; col < w; ++col)
            c.indices3.push_back(uint32_t(col));
    // Lists the first point of each row, leaving out row 0 when it is pinned: a pinned grid 3 wide
    // and 3 high gives 3 and 6.
    if (g.horizontalChains && w > 1)
        for (int32_t r = g.pinTopRow ? 1 : 0; r < h; ++r)
            c.indices4.push_back(uint32_t(r * w));
    c.indices5 = g.collisionGroups;
    return c;
}

std::array<float, 24> CollisionShapeRecord(int32_t kind, int32_t node, const std::array<float, 3>& halfExtents,
                                           const std::array<float, 16>& offset)
{
    std::array<float, 24> s = {};
    const uint32_t k = uint32_t(kind), n = uint32_t(node);
    // The two integers are copied as raw bits into float elements. Plain assignment would convert
    // them, turning 1 into 0x3F800000. Elements 2, 3 and 7 stay zero.
    std::memcpy(&s[0], &k, 4);  // +0
    std::memcpy(&s[1], &n, 4);  // +4
    s[4] = halfExtents[0];      // +16
    s[5] = halfExtents[1];      // +20
    s[6] = halfExtents[2];      // +24
    for (int i = 0; i < 16; ++i)
        s[8 + i] = offset[i];   // +32
    return s;
}

S_M1G_PONYTAIL PonytailRecord(const S_PONYTAIL_CHAIN& chain)
{
    // Assembled as bytes first because +52 to +55 holds separate one-byte fields, with +54 left at
    // zero.
    std::vector<uint8_t> record(64, 0);
    Put32(record, 0, uint32_t(chain.rootNode));
    Put32(record, 4, uint32_t(chain.endNode));
    Put32(record, 8, uint32_t(chain.segments.size()));
    Put32(record, 12, uint32_t(chain.collisionGroups.size()));
    Put32(record, 16, Bits(chain.gravityScale));
    Put32(record, 20, Bits(chain.drag));
    Put32(record, 24, Bits(chain.swingStiffness));
    Put32(record, 28, Bits(chain.twistStiffness));
    Put32(record, 32, Bits(chain.bendStiffnessY));
    Put32(record, 36, Bits(chain.bendStiffnessZ));
    Put32(record, 40, Bits(chain.stretchLimit));
    Put32(record, 44, Bits(chain.friction));
    Put32(record, 48, Bits(chain.stepRate));
    record[52] = chain.stepMultiplier;
    record[53] = chain.keepRestShape;
    record[55] = chain.swingLimits;
    Put32(record, 56, Bits(chain.warmUpTime));
    Put32(record, 60, Bits(chain.warmUpStep));
    S_M1G_PONYTAIL out;
    // Joins the 64 bytes into 16 words, low byte first, matching Put32. With bytes 52, 53 and 55
    // at 2, 1 and 3, word 13 becomes 0x03000102.
    for (size_t i = 0; i < 16; ++i)
        out.words[i] = uint32_t(record[4 * i]) | uint32_t(record[4 * i + 1]) << 8 |
                       uint32_t(record[4 * i + 2]) << 16 | uint32_t(record[4 * i + 3]) << 24;
    for (const S_PONYTAIL_SEGMENT_DESC& s : chain.segments) {
        const size_t at = out.nodes.size();
        // Each segment takes 32 bytes in chain order. The bytes at +4 to +15 and +28 to +31 keep
        // the zero fill.
        out.nodes.resize(at + 32, 0);
        Put32(out.nodes, at + 0, uint32_t(s.node));
        Put32(out.nodes, at + 16, Bits(s.restLength));
        Put32(out.nodes, at + 20, Bits(s.radiusY));
        Put32(out.nodes, at + 24, Bits(s.radiusZ));
    }
    out.indices = chain.collisionGroups;
    return out;
}

}  // namespace tools
