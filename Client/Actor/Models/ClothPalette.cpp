/*
 * Builds the bone palette of a model group that draws cloth, giving cloth particles matrices of
 * their own so that ordinary skinning puts each rest vertex at its particle's place. Build
 * resolves each cloth item from the simulated set, or from the model's record when the set has no
 * object for it, and packs 12 floats per palette entry. The group's draw inputs then point into
 * m_Matrices, so this object must outlive their use or Detach must be called first.
 */
#include "Client/Actor/Models/ClothPalette.h"

#include "Client/3D_Engine/Cloth/ClothData.h"
#include "Client/3D_Engine/Cloth/ClothMath.h"
#include "Client/3D_Engine/Cloth/ClothObject.h"
#include "Client/3D_Engine/Cloth/ClothSet.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/Render/Field/ModelPartDrawer.h"

namespace {

constexpr uint32_t kClothItemKind = 1;
// The bone-list word that names a cloth item's particle.
constexpr uint32_t kParticleWord = 1;

// The cloth record an item draws, or -1.
int32_t DrawnRecord(const qel2::CModelData& model, const qel2::S_MODEL_ITEM& item)
{
    // The range check lets callers use any result of 0 or more directly as a cloth index.
    return item.nWord4 == kClothItemKind && item.nWord5 < model.GetClothCount() ? int32_t(item.nWord5) : -1;
}

// w is forced to 1 so that the matrix's translation applies.
S_VECTOR4 Point(const S_MATRIX44& m, const S_VECTOR4& v)
{
    S_VECTOR4 out;
    qel2::Vec4Transform(&out, m, S_VECTOR4{v.x, v.y, v.z, 1.0f});
    return out;
}

// What one cloth item draws: its record's particles, rest places in the model and anchor.
struct S_DRAWN_CLOTH {
    uint32_t nParticles = 0;
    const S_VECTOR4* pLocal = nullptr;   // particles in the anchor's space (null: the rest shape)
    qel2::S_CLOTH_RECORD record = {};
    S_MATRIX44 mRest;                    // the anchor's rest matrix
    S_MATRIX44 mWorld;                   // the anchor's world matrix
    S_MATRIX44 mBone;                    // the anchor's bone matrix (rest inverse, then world)
};

// With a simulated object, particles and anchor matrix both come from it, so they belong together.
// Otherwise pLocal stays null and the anchor is the node's current matrix. On false, Build treats
// the item's entries as ordinary bones.
bool ResolveDrawnCloth(qel2::CModelInstance& group, qel2::CClothSet* set, uint32_t index, S_DRAWN_CLOTH& out)
{
    const qel2::CModelData* model = group.GetModelData();
    qel2::CClothObject* object = set ? set->GetCloth(index) : nullptr;
    if (object) {
        out.record = object->GetRecord();
        out.pLocal = object->GetPreviousPositions();
        out.mWorld = object->GetAnchorMatrix();
    } else {
        if (!qel2::ResolveClothRecord(model, model->GetCloth(index), &out.record))
            return false;
        const S_MATRIX44* world = group.FindNodeMatrix(out.record.data->anchorNode);
        if (!world)
            return false;
        out.mWorld = *world;
    }
    out.nParticles = out.record.data->particleCount;
    // Without a rest matrix the identity stands in, and the bone matrix below equals the world
    // matrix.
    if (!group.GetNodeRestMatrix(out.record.data->anchorNode, &out.mRest))
        qel2::MatrixIdentity(&out.mRest);
    S_MATRIX44 restInverse;
    qel2::MatrixInverseAffineOrIdentity(&restInverse, out.mRest);
    // Takes a point from the model's rest space into the anchor's space, then out to the world.
    qel2::MatrixProduct(&out.mBone, restInverse, out.mWorld);
    return true;
}

} // namespace

bool CClothPalette::DrawsCloth(const qel2::CModelInstance& group)
{
    const qel2::CModelData* model = group.GetModelData();
    const qel2::S_MODEL_GROUP* g = group.GetGroup();
    if (!model || !g)
        return false;
    for (uint32_t i = 0; i < g->nItems0 + g->nItems1; ++i) {
        // An item without submeshes draws nothing and so does not call for a cloth palette.
        const qel2::S_MODEL_ITEM* item = model->GetItem(g, i);
        if (item && item->nSubmeshCount != 0 && DrawnRecord(*model, *item) >= 0)
            return true;
    }
    return false;
}

S_MATRIX44 CClothPalette::ParticleMatrix(const S_MATRIX44& anchorBone, const S_MATRIX44& anchorWorld,
                                         const S_VECTOR4& rest, const S_VECTOR4& local)
{
    // The upper rows stay the anchor's, so a particle's matrix differs from the anchor bone only
    // in translation.
    S_MATRIX44 m = anchorBone;
    const S_VECTOR4 world = Point(anchorWorld, local);
    // Row 3 such that rest x m = world: the turned rest place is taken off the particle's place.
    const float place[3] = {world.x, world.y, world.z};
    // With unturned axes, rest x 10 and world x 25, row 3 gets 15, and 10 + 15 lands on 25 again.
    for (int c = 0; c < 3; ++c)
        m.m[3][c] = place[c] - (rest.x * m.m[0][c] + rest.y * m.m[1][c] + rest.z * m.m[2][c]);
    m.m[3][3] = 1.0f;
    return m;
}

bool CClothPalette::Build(qel2::CModelInstance& group, qel2::CClothSet* set)
{
    qel2::S_MODEL_DRAW_INPUTS& inputs = group.GetDrawInputs();
    const qel2::CModelData* model = group.GetModelData();
    const qel2::S_MODEL_GROUP* g = group.GetGroup();
    if (!model || !g || !DrawsCloth(group)) {
        // Drops a palette left by an earlier Build, so the group does not go on drawing with it.
        Detach(group);
        return false;
    }
    const uint32_t size = g->nPaletteSize;
    // Entries no submesh reaches stay zero. The assign may move the storage, so a pointer handed
    // out earlier holds only until here and is renewed at the end.
    m_Matrices.assign(size_t(size) * 12, 0.0f);
    const S_MATRIX44* nodes = group.GetNodeMatrices();
    const S_MATRIX44* linked = group.GetParent() ? group.GetParent()->GetNodeMatrices() : nullptr;

    for (uint32_t i = 0; i < g->nItems0 + g->nItems1; ++i) {
        const qel2::S_MODEL_ITEM* item = model->GetItem(g, i);
        if (!item)
            continue;
        const int32_t record = DrawnRecord(*model, *item);
        S_DRAWN_CLOTH cloth;
        const bool drawn = record >= 0 && ResolveDrawnCloth(group, set, uint32_t(record), cloth);
        // The drawer walks an item's submeshes with one cursor, each bone list taking at most
        // the palette's 64 matrices.
        uint32_t at = item->nPaletteOffset;
        for (uint32_t s = 0; s < item->nSubmeshCount; ++s) {
            const qel2::S_MODEL_SUBMESH* batch = model->GetSubmesh(item->GetSubmeshes()[s]);
            uint32_t count = 0;
            const uint32_t* entries = batch ? model->GetPalette(batch->anWord[2], &count) : nullptr;
            if (!entries)
                count = 0;
            // The cursor advances by the clamped count: from offset 0, lists of 70 and 10 fill
            // entries 0 to 63 and 64 to 73.
            if (count > kBonePaletteMatrices)
                count = kBonePaletteMatrices;
            // The second test keeps writes inside the group's palette even when the lists ask for
            // more.
            for (uint32_t k = 0; k < count && at < size; ++k, ++at) {
                S_MATRIX44 m;
                const uint32_t particle = entries[k * 3 + kParticleWord];
                // Must come before the rest position is read: an index past the particles has
                // none, and its vertices follow the anchor rigidly.
                if (drawn && particle >= cloth.nParticles) {
                    m = cloth.mBone;
                } else if (drawn) {
                    S_VECTOR4 rest = cloth.record.restPositions[particle];
                    // Pinned particles rest in the model's space, the others in the anchor's.
                    if (particle >= cloth.record.data->fixedCount)
                        rest = Point(cloth.mRest, rest);
                    // Without simulated positions the cloth keeps its rest shape and moves with
                    // the anchor.
                    m = cloth.pLocal ? ParticleMatrix(cloth.mBone, cloth.mWorld, rest, cloth.pLocal[particle])
                                     : cloth.mBone;
                } else {
                    m = CModelPartDrawer::BoneMatrix(&group, nodes, linked, entries + k * 3);
                }
                CModelPartDrawer::PackBoneMatrix(m_Matrices.data() + size_t(at) * 12, m);
            }
        }
    }
    // Set last, once the entries are filled; the group borrows the storage and does not own it.
    inputs.pExternalPalette = m_Matrices.data();
    inputs.nExternalCount = size;
    return true;
}

// Only unlinks the group; m_Matrices keeps its contents.
void CClothPalette::Detach(qel2::CModelInstance& group)
{
    group.GetDrawInputs().pExternalPalette = nullptr;
    group.GetDrawInputs().nExternalCount = 0;
}
