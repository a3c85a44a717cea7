#pragma once
// The palette a mesh group that draws cloth hands to the part drawer in place of its bone
// matrices (the instance's external palette: 3 x 4 matrices, laid out as the group's items and
// their submeshes' bone lists use the bone palette).
//
// An item that draws a cloth record (i4 = 1, i5 = the record) takes, for each entry of its
// submeshes' bone lists, the matrix of the particle that the entry's word 1 names (so that the
// submeshes of a sheet can share the particles along their seams, each within the skin
// program's bone rows): the matrix turns with the cloth's anchor node as an ordinary bone would
// and carries the particle's place in the model's rest pose onto its simulated place in the
// world, so a vertex at a particle's rest place lands on the particle and a vertex skinned to
// neighbouring particles lies on the sheet between them. Without a cloth object (no set) the
// record's rest shape follows the anchor, as do entries naming no particle. Items that draw no
// cloth take their ordinary bone matrices.
#include <cstdint>
#include <vector>

#include "Client/3D_Engine/Math/VectorTypes.h"

namespace qel2 {
class CClothObject;
class CClothSet;
class CModelInstance;
} // namespace qel2

class CClothPalette {
public:
    // Whether any item of the instance's mesh group draws one of its model's cloth records with
    // a mesh of its own (an item without submeshes only names the record as stepped).
    static bool DrawsCloth(const qel2::CModelInstance& group);

    // Fills the palette of the group from the set's cloth objects (set may be null) and gives it
    // to the instance's draw inputs; a group that draws no cloth is left without one (false).
    bool Build(qel2::CModelInstance& group, qel2::CClothSet* set);
    // Takes the palette back from the instance.
    static void Detach(qel2::CModelInstance& group);

    const std::vector<float>& GetMatrices() const { return m_Matrices; }

    // The drawing matrix of one particle: the anchor's bone matrix (its rest matrix's inverse,
    // then its world matrix anchorWorld) moved so that the rest place `rest` (model space) lands
    // on the particle's world place, `local` in the anchor's space.
    static S_MATRIX44 ParticleMatrix(const S_MATRIX44& anchorBone, const S_MATRIX44& anchorWorld,
                                     const S_VECTOR4& rest, const S_VECTOR4& local);

private:
    std::vector<float> m_Matrices;
};
