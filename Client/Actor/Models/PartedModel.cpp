/*
 * Dresses a body with part attachments and carries them through each frame. ApplyPartSet loads the
 * body's skin, creates one attachment per record and lets ApplyPart load, link and show it. After
 * that UpdateParts poses and places the loaded parts, and SubmitParts queues those that are ready,
 * so the update has to come before the submit. The attachments and the records of the part set are
 * matched by index, and the set is kept as a pointer, so it must stay alive until it is replaced
 * or FreeParts drops it.
 */
#include "Client/Actor/Models/PartedModel.h"

CPartedModel::~CPartedModel()
{
    FreeParts();
}

// The old resources are released first, so a skin without a model or textures leaves the
// attachment empty in that respect. Result bits add up: a skin with neither gives 3.
int32_t CPartedModel::ApplySkin(CDeferredAttachment& attachment, const S_SKIN_DESC& skin, int32_t loadMode)
{
    attachment.ReleaseResources();
    int32_t result = 0;
    if (skin.nModelId == 0) {
        result |= kSkinNoModel;
    } else if (loadMode == 1) {
        attachment.RequestModel(kModelFileBase + skin.nModelId);
    } else {
        attachment.SetModelWithCloth(kModelFileBase + skin.nModelId);
    }
    // A count word of 7 is a list of 3 textures, and 2 is a single texture without the list flag.
    // The words 0 and 1 both mean no textures, the latter being an empty list.
    const bool list = (skin.nCountWord & 1) != 0;
    uint32_t count = skin.nCountWord >> 1;
    // The record holds eight texture ids; a larger count would read past it.
    count = count > 8 ? 8 : count;
    if (skin.nCountWord <= 1) {
        result |= kSkinNoTextures;
    } else if (list) {
        int32_t ids[8];
        for (uint32_t i = 0; i < count; ++i)
            ids[i] = kTextureFileBase + skin.anTextureIds[i];
        if (loadMode == 1)
            attachment.RequestTextures(static_cast<int32_t>(count), ids);
        else
            attachment.SetTexturesDefaultQuality(count, ids);
    } else if (loadMode == 1) {
        attachment.RequestTexture(kTextureFileBase + skin.anTextureIds[0]);
    } else {
        attachment.SetTextureDefaultQuality(kTextureFileBase + skin.anTextureIds[0]);
    }
    return result;
}

void CPartedModel::FreeParts()
{
    m_Parts.clear();
    m_pPartSet = nullptr;
}

CDeferredAttachment* CPartedModel::GetPart(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_Parts.size() ? m_Parts[index].get() : nullptr;
}

// A null set leaves the model without parts and does not touch the body's skin. When the base skin
// has no model the result is false and no parts are created, although the set pointer is already
// stored: GetPart then returns null even for indexes below GetPartCount.
bool CPartedModel::ApplyPartSet(const S_PART_SET* set)
{
    FreeParts();
    m_pPartSet = set;
    if (!set)
        return true;
    // The body is loaded at once, whatever the load mode of the parts, and missing textures alone
    // do not make it fail.
    if (ApplySkin(m_Body, set->baseSkin, 0) & kSkinNoModel)
        return false;
    const int32_t count = set->nPartCount > 0 && set->pParts ? set->nPartCount : 0;
    m_Parts.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        m_Parts.push_back(std::make_unique<CDeferredAttachment>());
        m_Parts.back()->SetSceneContext(GetLightContext());
    }
    for (int32_t i = 0; i < count; ++i)
        ApplyPart(i, kApplySkin | kApplyFlags);
    return true;
}

bool CPartedModel::ApplyPart(int32_t index, int32_t what)
{
    CDeferredAttachment* part = GetPart(index);
    if (!part || !m_pPartSet || index >= m_pPartSet->nPartCount)
        return false;
    const S_PART_RECORD& record = m_pPartSet->pParts[index];
    // A record that is not present is a valid state: the attachment stays in the list, emptied, so
    // that the indexes of the other parts do not shift.
    if (!(record.nFlags & kPartPresent)) {
        part->ReleaseResources();
        return true;
    }
    bool ok = true;
    if (what & kApplySkin) {
        // Stricter than for the body: a part without a model or without textures is released and
        // left unlinked.
        if (ApplySkin(*part, record.skin, m_nLoadMode) != 0) {
            part->ReleaseResources();
            ok = false;
        } else if (record.nAttachKind == ATTACH_ROOT) {
            part->LinkToRoot(&m_Body);
        } else if (record.nAttachKind == ATTACH_NODE) {
            part->LinkToNode(&m_Body, record.nParam1);
        } else if (record.nAttachKind == ATTACH_WEIGHTED) {
            part->SetLink(&m_Body, record.nParam1 > 0 ? static_cast<uint32_t>(record.nParam1) : 0u, record.pBones,
                          record.pPositionWeights, record.pRotationWeights, -1, record.fLinkScale);
        }
    }
    if (ok && (what & kApplyFlags))
        part->m_nShown = (record.nFlags & kPartShown) ? 1 : 0;
    part->SelectSkinColours(PartSkinColourSet(record.nFlags));
    return ok;
}

int32_t CPartedModel::UpdateParts(float dt, S_RENDER_SCRATCH& arena)
{
    const int32_t count = static_cast<int32_t>(m_Parts.size());
    for (int32_t i = 0; i < count; ++i) {
        CDeferredAttachment& part = *m_Parts[i];
        if (!part.HasModel() || !part.HasTexture())
            continue;
        // Running out of arena ends the whole pass, so the parts after this one are not posed this
        // frame.
        if (!part.PrepareFrame(m_nFar, arena)) {
            m_nTransformDirty = 0;
            return 0;
        }
        part.BuildNodeMatrices();
        const S_PART_RECORD* record =
            m_pPartSet && i < m_pPartSet->nPartCount ? &m_pPartSet->pParts[i] : nullptr;
        // The weights are read from the record again on each update, before the linked transform
        // is computed, so changes to the look's lists take effect without applying the part again.
        if (record && record->nAttachKind == ATTACH_WEIGHTED)
            part.SetLinkWeights(record->pPositionWeights, record->pRotationWeights);
        if (part.GetLevelNodeCount(part.GetLevel()) != 0) {
            // A weighted link without weight has no place this frame: the part is not drawn
            // rather than drawn at the origin.
            if (part.HasLink()) {
                if (!part.UpdateLinkedTransform())
                    part.DropNodeMatrices();
            } else {
                part.PlaceByParentLink();
            }
        }
        part.SetClothActive(IsDetailActive(), dt, m_nTransformDirty);
    }
    // Cleared only after the loop, because every part's cloth has to be given the same flag.
    m_nTransformDirty = 0;
    return 1;
}

void CPartedModel::SetDrawAlpha(float alpha)
{
    CSceneModel::SetDrawAlpha(alpha);
    for (auto& part : m_Parts)
        part->m_fDrawAlpha = alpha;
}

bool CPartedModel::PartsHeldBack() const
{
    if (!m_pPartSet)
        return false;
    for (size_t i = 0; i < m_Parts.size() && i < static_cast<size_t>(m_pPartSet->nPartCount); ++i)
        if ((m_pPartSet->pParts[i].nFlags & kPartHoldsParts) && m_Parts[i]->HasPendingRequests())
            return true;
    return false;
}

namespace {
// Besides being shown and loaded, a part needs node matrices. This is what keeps out a part whose
// matrices UpdateParts dropped.
bool PartIsReady(const CDeferredAttachment& part)
{
    return part.m_nShown && part.HasModel() && part.HasTexture() && !part.HasPendingRequests() &&
           part.HasNodeMatrices();
}
} // namespace

// Returns 0 when the budget refuses the model, and 1 when it was submitted or there was nothing to
// draw. The cost is summed before anything is queued, so body and parts are accepted or refused
// together.
int32_t CPartedModel::SubmitParts(CRenderQueue& queue, int32_t bucket, int32_t kind, int32_t& budget)
{
    if (kind == kSubmitNothing || m_fOpacity == 0.0f)
        return 1;
    const bool partsHeld = PartsHeldBack();
    int32_t partCost = 0;
    if (!partsHeld)
        for (const auto& part : m_Parts)
            if (PartIsReady(*part))
                partCost += static_cast<int32_t>(part->GetLevelGroupCount(part->GetLevel()));
    if (CanSubmitBody(kind)) {
        // The cost of the parts goes along with the body. While parts are held back it is 0, and
        // the body is submitted alone.
        if (!SubmitBody(queue, bucket, kind, budget, partCost))
            return 0;
    } else if (budget < partCost) {
        return 0;
    }
    if (partsHeld)
        return 1;
    for (size_t i = m_Parts.size(); i-- > 0;) {
        CDeferredAttachment& part = *m_Parts[i];
        if (!PartIsReady(part))
            continue;
        part.PushToQueue(queue, bucket, kind, kModelQueueState);
        budget -= static_cast<int32_t>(part.GetLevelGroupCount(part.GetLevel()));
    }
    return 1;
}

// Stores the colours in the given colour set of each part whose record has the channel bit. Which
// set a part uses is chosen separately, in ApplyPart, from the top four bits of its flags.
void CPartedModel::SetChannel(uint32_t bit, int32_t set, const S_VECTOR4& a, const S_VECTOR4& b)
{
    if (!m_pPartSet)
        return;
    for (size_t i = 0; i < m_Parts.size() && i < static_cast<size_t>(m_pPartSet->nPartCount); ++i)
        if (m_pPartSet->pParts[i].nFlags & bit)
            m_Parts[i]->SetSkinColours(set, a, b);
}

void CPartedModel::SetChannelColour0(const S_VECTOR4& a, const S_VECTOR4& b)
{
    SetChannel(kPartChannel0, 0, a, b);
}

void CPartedModel::SetChannelColour1(const S_VECTOR4& a, const S_VECTOR4& b)
{
    SetChannel(kPartChannel1, 1, a, b);
}

void CPartedModel::SetChannelColour2(const S_VECTOR4& a)
{
    SetChannel(kPartChannel2, 2, a, a);
}

void CPartedModel::BindSceneContext(qel2::CSceneContext* context)
{
    m_Body.SetSceneContext(context);
    for (auto& part : m_Parts)
        part->SetSceneContext(context);
}
