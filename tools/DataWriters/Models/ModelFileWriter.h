#pragma once
// Writer of "_M1G" model files from plain values. Every field is laid out at its place in the
// file: the 24-byte header, chunk headers of 12 bytes (magic, version, size with the header),
// "FM1G" with its 32 counts, "SM1G" skeletons, "MM1G" matrices, "GM1G" geometry with sections
// 1 to 9 (a section's size word counts the section from its type word), "ONUN" cloth and
// ponytail blocks and "LLOC" collision shapes, and any extra chunk or section given raw.
//
// The 32 "FM1G" counts size the model's memory block through the reader's size rule. This
// writer fills them as follows (sums over the whole file):
//   f0  index-table entries of the first kind (w3)      f16 mesh groups
//   f1  nodes of the largest skeleton                    f17 submesh range items
//   f2  skeletons                                        f18 submeshes
//   f3  type-1 records                                   f19 shader parameters
//   f4  "MM1G" matrices                                  f20 submesh indices of mesh-group items
//   f5  texture lists                                    f21 collision shape groups
//   f6  vertex buffers                                   f22 collision shapes
//   f7  mesh-group items                                 f23 ponytail records
//   f8  shader parameter value bytes, each rounded to 4  f24 ponytail index entries (k)
//   f9  shader parameter name bytes, each rounded to 4   f25 ponytail node entries (n)
//   f10 shader parameter sets                            f26 cloth records
//   f11 palette entries                                  f27 cloth word-5 entries
//   f12 vertex-buffer indices of layouts                 f28 cloth particles
//   f13 palettes                                         f29 cloth m entries
//   f14 vertex layouts                                   f30 cloth word-3 and word-4 entries
//   f15 index buffers                                    f31 index-table entries of the second kind (w4)
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct S_M1G_NODE {
    float afScale[3] = {1.0f, 1.0f, 1.0f};
    int32_t nParent = -1;
    float afRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float afTranslation[3] = {0.0f, 0.0f, 0.0f};
    float fExtra = 0.0f;
};

struct S_M1G_SKELETON {
    int16_t nWord0 = 0;
    int16_t nWord1 = 0;
    int16_t nWord5 = 0;                 // stored as given; the reader recomputes it
    std::vector<int16_t> table0;        // w3 entries
    std::vector<int16_t> table1;        // w4 entries
    uint32_t nGapBytes = 0;             // zero bytes between the index table and the nodes
    std::vector<S_M1G_NODE> nodes;
};

struct S_M1G_TEXTURE_LIST {
    uint32_t nUnused = 0;
    uint32_t nA = 0;
    uint32_t nB = 0;
    std::vector<std::array<uint32_t, 3>> items;
};

struct S_M1G_PARAM {
    std::string name;
    uint32_t nC = 0;
    uint32_t nD = 0;
    std::vector<uint8_t> value;
};

struct S_M1G_VERTEX_BUFFER {
    uint32_t nUnused = 0;
    uint32_t nStride = 0;
    uint32_t nCount = 0;
    uint32_t nUsage = 0;                // written only for versions with usage words
    std::vector<uint8_t> data;          // nStride x nCount bytes
};

struct S_M1G_ELEMENT {
    uint16_t nStream = 0;
    uint16_t nOffset = 0;
    uint8_t nType = 0;
    uint8_t nUnused = 0;
    uint8_t nUsage = 0;
    uint8_t nUsageIndex = 0;
};

struct S_M1G_LAYOUT {
    std::vector<uint32_t> buffers;
    std::vector<S_M1G_ELEMENT> elements;
};

struct S_M1G_INDEX_BUFFER {
    uint32_t nBits = 16;
    uint32_t nUsage = 0;
    std::vector<uint32_t> indices;
};

struct S_M1G_SUBMESH {
    std::array<uint32_t, 8> words = {};   // word 8 is the range count
    std::vector<std::array<uint32_t, 5>> ranges;
};

struct S_M1G_ITEM {
    std::string pass;
    uint32_t nWord4 = 0;
    uint32_t nWord5 = 0;
    std::vector<uint32_t> submeshes;
};

struct S_M1G_GROUP {
    uint32_t nSkeleton = 0;
    uint32_t nList = 0;
    uint32_t nWord2 = 0;                // g2: the material kind a field object draws the group with
    uint32_t nFirstKind = 0;            // g3: items of the first kind; the rest are g4
    std::vector<S_M1G_ITEM> items;
    std::array<uint32_t, 4> ranges = {0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0}; // g5..g8, long header only
};

struct S_M1G_CLOTH {
    std::array<uint32_t, 21> words = {};  // words 1-5 are set from the arrays below
    std::vector<std::array<float, 4>> positions;
    std::vector<uint8_t> neighbours;      // 24 bytes per particle
    std::vector<uint8_t> mArray;          // 48 bytes per entry
    std::vector<uint32_t> indices3;
    std::vector<uint32_t> indices4;
    std::vector<uint32_t> indices5;
};

struct S_M1G_PONYTAIL {
    std::array<uint32_t, 16> words = {};  // words 2 and 3 are set from the arrays below
    std::vector<uint8_t> nodes;           // 32 bytes per entry
    std::vector<uint32_t> indices;
};

struct S_M1G_SHAPE_GROUP {
    uint32_t nWord0 = 0;
    std::vector<std::array<float, 24>> shapes;
};

struct S_M1G_RAW {
    uint32_t nTag = 0;                    // chunk magic or section type
    std::string version = "0000";         // chunks only
    std::vector<uint8_t> body;
};

struct S_M1G_MODEL {
    uint32_t nHeaderGap = 0;              // bytes between the header and the first chunk
    std::vector<S_M1G_SKELETON> skeletons;
    bool bMatrices = false;
    std::vector<std::array<float, 16>> matrices;
    bool bGeometry = false;
    std::string geometryVersion = "1500";
    std::array<float, 3> boundsMin = {0.0f, 0.0f, 0.0f};
    std::array<float, 3> boundsMax = {0.0f, 0.0f, 0.0f};
    std::vector<std::array<uint8_t, 64>> records1;
    std::vector<S_M1G_TEXTURE_LIST> textureLists;
    std::vector<std::vector<S_M1G_PARAM>> paramSets;
    std::vector<S_M1G_VERTEX_BUFFER> vertexBuffers;
    std::vector<S_M1G_LAYOUT> layouts;
    std::vector<std::vector<std::array<uint32_t, 3>>> palettes;
    std::vector<S_M1G_INDEX_BUFFER> indexBuffers;
    std::vector<S_M1G_SUBMESH> submeshes;
    std::vector<S_M1G_GROUP> groups;
    std::vector<S_M1G_RAW> extraSections;  // written after section 9
    bool bCloth = false;
    std::vector<S_M1G_CLOTH> cloth;
    std::vector<S_M1G_PONYTAIL> ponytails;
    bool bShapes = false;
    std::vector<S_M1G_SHAPE_GROUP> shapeGroups;  // none: X = 0
    std::vector<S_M1G_RAW> extraChunks;    // written last
};

// Version words compare as little-endian numbers.
uint32_t M1gVersionWord(const std::string& version);
// The counts this writer gives a model (see the table above).
std::array<uint32_t, 32> M1gCounts(const S_M1G_MODEL& model);
// Writes the whole file with the counts above, or with `counts` when given.
std::vector<uint8_t> WriteM1gFile(const S_M1G_MODEL& model, const std::array<uint32_t, 32>* counts = nullptr);

}  // namespace tools
