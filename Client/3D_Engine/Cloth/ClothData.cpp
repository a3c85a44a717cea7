/*
 * Turns the offsets held in a model's cloth record into pointers and refuses a record whose counts
 * call for an array that did not resolve. The pointers lead into the model and the record, so they
 * last only as long as those do.
 */
#include "Client/3D_Engine/Cloth/ClothData.h"

#include "Client/3D_Engine/Scene/ModelData.h"

namespace qel2 {

bool ResolveClothRecord(const CModelData* model, const S_MODEL_CLOTH* cloth, S_CLOTH_RECORD* out)
{
    if (!model || !cloth)
        return false;
    static_assert(sizeof(cloth->anData) == sizeof(S_CLOTH_DATA), "the record's words");
    out->data = reinterpret_cast<const S_CLOTH_DATA*>(cloth->anData);
    out->restPositions = model->At<const S_VECTOR4>(cloth->nPositions);
    out->neighbours = model->At<const S_CLOTH_NEIGHBOUR>(cloth->nNeighbours);
    out->anchorFrames = model->At<const S_CLOTH_ANCHOR_FRAME>(cloth->nMArray);
    out->chainStarts = model->At<const int32_t>(cloth->nIndices34);
    out->collisionGroups = model->At<const int32_t>(cloth->nIndices5);
    const S_CLOTH_DATA& d = *out->data;
    if (d.particleCount && (!out->restPositions || !out->neighbours))
        return false;
    if (d.fixedCount && !out->anchorFrames)
        return false;
    // The sum is taken in 64 bits because two 32-bit counts could wrap to 0 and pass as no chains
    // at all.
    if (uint64_t(d.verticalChainCount) + d.horizontalChainCount && !out->chainStarts)
        return false;
    return !d.collisionGroupCount || out->collisionGroups;
}

}  // namespace qel2
