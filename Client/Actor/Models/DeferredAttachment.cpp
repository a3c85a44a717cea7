/*
 * Adds background loading and cloth to a textured attachment. Each request method starts its own
 * request list, which calls back into the setters when its answers are in; a loaded model goes
 * through SetModelWithCloth, which rebuilds the cloth. SetClothActive is the per-frame entry: it
 * switches the cloth on or off, steps it and then refreshes the palettes the mesh groups draw
 * from. The groups point into those palettes, so they are detached before the palettes are freed
 * or resized.
 */
#include "Client/Actor/Models/DeferredAttachment.h"

#include "Client/Actor/Models/ActorModelMath.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Render/GraphicsTask.h"

#include <vector>

CDeferredAttachment::CDeferredAttachment()
    : m_ModelRequest(*this, CDeferredRequestList::KIND_MODEL),
      m_TextureRequest(*this, CDeferredRequestList::KIND_TEXTURE),
      m_TextureListRequest(*this, CDeferredRequestList::KIND_TEXTURE_LIST)
{
}

CDeferredAttachment::~CDeferredAttachment()
{
    m_ModelRequest.Cancel();
    m_TextureRequest.Cancel();
    m_TextureListRequest.Cancel();
    // Named with its class because virtual dispatch no longer reaches derived classes here. Its
    // repeated cancels find empty lists and return at once.
    CDeferredAttachment::ReleaseResources();
}

void CDeferredAttachment::ReleaseResources()
{
    m_ModelRequest.Cancel();
    m_TextureRequest.Cancel();
    m_TextureListRequest.Cancel();
    // The cloth goes before the base class releases its resources, because detaching the palettes
    // walks the mesh groups.
    ReleaseCloth();
    CTexturedAttachment::ReleaseResources();
}

int32_t CDeferredAttachment::GetTextureQuality()
{
    return GetFieldTextureLevel();
}

void CDeferredAttachment::RequestModel(int32_t modelId)
{
    m_ModelRequest.Start(kResourceTypeModel, 1, &modelId, 0);
}

void CDeferredAttachment::RequestTexture(int32_t textureId)
{
    m_TextureRequest.Start(kResourceTypeTexture, 1, &textureId, GetTextureQuality());
}

void CDeferredAttachment::RequestTextures(int32_t count, const int32_t* ids)
{
    // A count of zero or less starts an empty list, which is applied at once, within this call.
    m_TextureListRequest.Start(kResourceTypeTexture, count > 0 ? static_cast<uint32_t>(count) : 0u, ids,
                               GetTextureQuality());
}

bool CDeferredAttachment::HasPendingRequests() const
{
    return m_ModelRequest.HasPending() || m_TextureRequest.HasPending() || m_TextureListRequest.HasPending();
}

void CDeferredAttachment::ReleaseCloth()
{
    for (uint32_t g = 0; g < GetGroupCount(); ++g)
        CClothPalette::Detach(*GetGroup(g));
    m_ClothPalettes.clear();
    m_pCloth.reset();
}

void CDeferredAttachment::UpdateClothPalettes()
{
    const std::vector<uint32_t>* groups = GetLevelGroups(GetLevel());
    if (!groups || !HasNodeMatrices())
        return;
    // The group count changed, so the vector is about to be replaced; the groups let go of the old
    // matrices first.
    if (m_ClothPalettes.size() != GetGroupCount()) {
        for (uint32_t g = 0; g < GetGroupCount(); ++g)
            CClothPalette::Detach(*GetGroup(g));
        m_ClothPalettes.assign(GetGroupCount(), CClothPalette());
    }
    // A null set is passed on as it is: Build then draws the cloth at its rest shape.
    qel2::CClothSet* set = m_pCloth ? m_pCloth->GetEngineSet() : nullptr;
    for (uint32_t g : *groups)
        if (CAttachmentGroup* group = GetGroup(g))
            m_ClothPalettes[g].Build(*group, set);
}

bool CDeferredAttachment::SetModelWithCloth(int32_t modelId)
{
    // Done while the old model's groups still exist, since they hold pointers into the palettes.
    ReleaseCloth();
    const bool set = SetModel(modelId);
    if (HasModel() && CreateCloth(false)) {
        m_pCloth->FlagObjects(1);
        m_pCloth->SetLimits(72000.0f, 2827.4333f);
        // State 2 means neither on nor off yet, so the next SetClothActive runs a full switch
        // whichever way it is called.
        m_nClothState = 2;
        if (!m_nKeepClothRates)
            m_pCloth->LowerRates();
    }
    return set;
}

bool CDeferredAttachment::CreateCloth(bool)
{
    // The cloth solvers need no light context: every choice ends at the engine's default.
    m_pCloth.reset(GetClothSetFactory().CreateClothSet(this, nullptr));
    return m_pCloth != nullptr;
}

void CDeferredAttachment::SetClothActive(int32_t active, float dt, int32_t restart)
{
    bool changed = false;
    if (active && (m_nClothState == 0 || m_nClothState == 2)) {
        if (m_pCloth) {
            m_pCloth->Enable(true);
            m_pCloth->ResetToRest();
            m_pCloth->Step(kClothStep);
        }
        m_nClothState = 1;
        changed = true;
    } else if (!active && (m_nClothState == 1 || m_nClothState == 2)) {
        // Switching off still resets and steps the cloth once while enabled, so it stops in a
        // shape settled on the current pose and not in mid-swing.
        if (m_pCloth) {
            m_pCloth->Enable(true);
            m_pCloth->ResetToRest();
            m_pCloth->Step(kClothStep);
            m_pCloth->Enable(false);
        }
        m_nClothState = 0;
        changed = true;
    }
    // A switch has already reset the cloth, so a restart in the same call is not repeated and the
    // normal step follows.
    if (restart && !changed)
        ResetCloth();
    else if (m_pCloth)
        m_pCloth->Step(dt < kClothMaxStep ? dt : kClothMaxStep);
    UpdateClothPalettes();
}

void CDeferredAttachment::ResetCloth()
{
    if (!m_pCloth)
        return;
    m_pCloth->Enable(true);
    m_pCloth->ResetToRest();
    m_pCloth->Step(kClothStep);
    // The set was enabled just for the reset; state 0 turns it off again, states 1 and 2 leave it
    // on.
    m_pCloth->Enable(m_nClothState != 0);
}

bool CDeferredAttachment::GetNodeMatrix(int32_t node, S_MATRIX44* out) const
{
    if (!CModelAttachment::GetNodeMatrix(node, out))
        return false;
    if (MatrixIsFinite(*out))
        return true;
    // A cloth blow-up can leave non-finite matrices; the first node stands in for them.
    const S_MATRIX44* first = FindNodeMatrix(0);
    *out = first ? *first : IdentityMatrix();
    // Sets the diagonal and clears the fourth column but keeps the other elements, so an all-zero
    // matrix becomes the identity.
    if (out->m[3][3] == 0.0f) {
        for (int i = 0; i < 3; ++i) {
            out->m[i][i] = 1.0f;
            out->m[i][3] = 0.0f;
        }
        out->m[3][3] = 1.0f;
    }
    return true;
}

void CDeferredAttachment::LinkToNode(CModelAttachment* parent, int32_t node)
{
    // The link must be set first, because Refresh reads the parent from it.
    SetParentLink(parent, node);
    if (m_pCloth)
        m_pCloth->Refresh();
}

void CDeferredAttachment::LinkToRoot(CModelAttachment* parent)
{
    LinkToNode(parent, -1);
}

void CDeferredAttachment::Unlink()
{
    SetParentLink(nullptr, -1);
    if (m_pCloth)
        m_pCloth->Unbind();
}
