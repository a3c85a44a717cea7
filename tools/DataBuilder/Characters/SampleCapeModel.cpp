#include "tools/DataBuilder/Characters/SampleCapeModel.h"

#include "tools/DataBuilder/Characters/SampleCharacterMesh.h"
#include "tools/DataBuilder/Characters/SampleCharacterModels.h"
#include "tools/DataBuilder/Characters/SampleCharacterTextures.h"
#include "tools/DataWriters/Models/ClothRecordWriter.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"

#include <array>
#include <vector>

namespace tools {

namespace {

// Body nodes the cape hangs from.
enum : std::uint32_t { kChest = 3, kLeftShoulder = 6, kRightShoulder = 10 };

// Vertex rows between two particle rows of the sheet.
constexpr std::uint32_t kRowSteps = 3;

// World positions of the skeleton's nodes in the bind pose (parents come first; the rest
// records are not turned).
std::vector<std::array<float, 3>> BindPositions(const S_M1G_SKELETON& skeleton)
{
    std::vector<std::array<float, 3>> world(skeleton.nodes.size());
    for (std::size_t i = 0; i < skeleton.nodes.size(); ++i) {
        const S_M1G_NODE& n = skeleton.nodes[i];
        for (int a = 0; a < 3; ++a)
            world[i][a] = n.afTranslation[a] + (n.nParent >= 0 ? world[std::size_t(n.nParent)][a] : 0.0f);
    }
    return world;
}

// Particle rows of one band of the drawn sheet: each band is a submesh whose palette (one
// entry per particle of its rows) fits the skin program's 20 bone rows; neighbouring bands share
// their seam row.
constexpr std::uint32_t kBandRows = 4;

// One band of the drawn sheet over the cloth's particles (rows firstRow to lastRow), skinned to
// them: a vertex on every particle and kRowSteps - 1 more between two particles of a column,
// each following the particle above and the one below (the nearer one first). Its places are
// the particles' rest places in the model (pinned particles rest there already, the others in
// the chest's frame, which the bind pose only moves), its outside faces away from the back and
// its lining towards it.
CSampleCharacterMesh CapeBand(const S_M1G_CLOTH& cloth, std::uint32_t columns, std::uint32_t firstRow,
                              std::uint32_t lastRow, std::uint32_t rows, const std::array<float, 3>& chest)
{
    auto rest = [&](std::uint32_t particle, int axis) {
        const float offset = particle < columns ? 0.0f : chest[std::size_t(axis)];
        return cloth.positions[particle][std::size_t(axis)] + offset;
    };
    std::vector<S_SKIN_VERTEX> grid;
    const std::uint32_t vertexRows = (lastRow - firstRow) * kRowSteps + 1;
    for (std::uint32_t r = 0; r < vertexRows; ++r) {
        const std::uint32_t upper = firstRow + (r / kRowSteps < lastRow - firstRow ? r / kRowSteps : lastRow - firstRow - 1);
        const float t = float(r - (upper - firstRow) * kRowSteps) / float(kRowSteps);
        for (std::uint32_t c = 0; c < columns; ++c) {
            const std::uint32_t a = upper * columns + c, b = a + columns;
            S_SKIN_VERTEX v = {};
            for (int axis = 0; axis < 3; ++axis)
                v.p[axis] = rest(a, axis) * (1.0f - t) + rest(b, axis) * t;
            v.n[2] = -1.0f;
            v.uv[0] = float(c) / float(columns - 1);
            v.uv[1] = CharacterBandV(BAND_MAIN, (float(upper) + t) / float(rows - 1));
            v.anNodes[0] = t <= 0.5f ? a : b;
            v.anNodes[1] = t <= 0.5f ? b : a;
            v.weight = t <= 0.5f ? 1.0f - t : t;
            grid.push_back(v);
        }
    }
    CSampleCharacterMesh mesh;
    mesh.Sheet(grid, columns, true);
    return mesh;
}

}  // namespace

S_CLOTH_GRID SampleCapeClothGrid(std::uint32_t width, std::uint32_t height, float spacing,
                                 const std::array<float, 3>& origin)
{
    S_CLOTH_GRID g;
    g.width = width;
    g.height = height;
    g.spacing = spacing;
    g.columnDirection = -1.0f;
    g.origin = origin;
    g.horizontalChains = true;
    g.anchorNode = std::int32_t(kChest);
    g.normalDrag = 0.3f;
    g.drag = 0.02f;
    g.bendStiffnessH = 0.05f;
    g.bendStiffnessV = 0.05f;
    g.shearStiffness = 0.02f;
    g.stretchLimit = 1.1f;
    g.friction = 0.3f;
    g.stepRate = 240.0f;
    return g;
}

S_M1G_MODEL SampleCapeModel(const S_M1G_MODEL& body)
{
    S_M1G_MODEL m;
    m.skeletons.push_back(body.skeletons[0]);
    m.bMatrices = true;
    m.matrices = body.matrices;

    // The cloth record: pinned at the top through a palette of the chest and both shoulders,
    // free particles resting in the chest's frame, chains down every column and across every
    // free row, kept out of the body's torso and thigh shapes.
    const std::vector<std::array<float, 3>> world = BindPositions(body.skeletons[0]);
    const std::uint32_t clothPalette = std::uint32_t(m.palettes.size());
    m.palettes.push_back({{kChest, kChest, kChest},
                          {kLeftShoulder, kLeftShoulder, kLeftShoulder},
                          {kRightShoulder, kRightShoulder, kRightShoulder}});
    m.bShapes = true;
    m.shapeGroups = body.shapeGroups;
    const std::vector<std::uint32_t> collision = {1, 2};   // the body's torso and thigh groups
    S_CLOTH_GRID g = SampleCapeClothGrid(kSampleCapeModelColumns, kSampleCapeModelRows, 9.0f,
                                         {18.0f, 146.0f - world[kChest][1], -12.0f});
    g.paletteIndex = clothPalette;
    g.collisionGroups = collision;
    g.pinSlots = {1, 1, 0, 2, 2};
    S_M1G_CLOTH cloth = ClothGridRecord(g);
    for (std::uint32_t k = 0; k < g.width; ++k)
        cloth.positions[k][1] += world[kChest][1];
    m.bCloth = true;
    m.cloth.push_back(cloth);

    // The sheet, drawn by the cloth item in bands of kBandRows particle rows. A band's palette
    // names one particle per entry (word 1); its other words hold the band on the chest wherever
    // the particles' own matrices are not given.
    S_M1G_ITEM item;
    item.pass = "CSTD";
    item.nWord4 = 1;
    item.nWord5 = 0;
    const std::uint32_t columns = kSampleCapeModelColumns, rows = kSampleCapeModelRows;
    for (std::uint32_t first = 0; first + 1 < rows; first += kBandRows - 1) {
        const std::uint32_t last = first + kBandRows - 1 < rows ? first + kBandRows - 1 : rows - 1;
        std::vector<std::uint32_t> particles;
        std::vector<std::array<std::uint32_t, 3>> palette;
        for (std::uint32_t k = first * columns; k < (last + 1) * columns; ++k) {
            particles.push_back(k);
            palette.push_back({kChest, k, kChest});
        }
        const std::uint32_t paletteIndex = std::uint32_t(m.palettes.size());
        m.palettes.push_back(palette);
        const std::uint32_t firstIndex =
            AppendSkinMesh(m, CapeBand(cloth, columns, first, last, rows, world[kChest]), particles);
        S_M1G_SUBMESH sm;
        // Layout 0, the band's palette, light record 0, skinning mode 1, parameter set 0,
        // material 0, index buffer 0; one range (its vertex count set when finished).
        sm.words = {1, 0, paletteIndex, 0, 1, 0, 0, 0};
        sm.ranges.push_back({3, 0, 0, firstIndex, std::uint32_t(m.indexBuffers[0].indices.size()) - firstIndex});
        item.submeshes.push_back(std::uint32_t(m.submeshes.size()));
        m.submeshes.push_back(sm);
    }
    S_M1G_GROUP group;
    group.nFirstKind = 1;
    group.items.push_back(item);
    m.groups.push_back(group);
    FinishCharacterModel(m, kSampleCapeTextureIds[0]);
    return m;
}

}  // namespace tools
