/*
 * Follows the attachment to its engine cloth set and hands out cloth object 0's counts and
 * pointers, not copies, so the view follows that object's own data.
 */
#include "CapeClothView.h"

#include "Client/3D_Engine/Cloth/ClothObject.h"
#include "Client/3D_Engine/Cloth/ClothSet.h"
#include "Client/Actor/Models/DeferredAttachment.h"

bool ViewFirstCloth(CDeferredAttachment& attachment, S_CLOTH_VIEW& out)
{
    qel2::CClothSet* set = attachment.GetClothSet() ? attachment.GetClothSet()->GetEngineSet() : nullptr;
    qel2::CClothObject* cloth = set ? set->GetCloth(0) : nullptr;
    // On failure out keeps its old values.
    if (!cloth)
        return false;
    out.nParticles = cloth->GetParticleCount();
    out.nFixed = cloth->GetFixedCount();
    out.pPositions = cloth->GetPositions();
    out.pAnchor = &cloth->GetAnchorMatrix();
    return true;
}
