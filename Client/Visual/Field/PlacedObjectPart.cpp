/*
 * Builds one model part of a placed object and serves its drawables and node matrices level by
 * level. Build acquires the model and textures, gathers the textures into one set, binds the
 * model, and makes one drawable per attachment group in m_Draw. SelectLevel then fills m_LevelDraw
 * with pointers to those of the current level, which the object collects. The matrix methods visit
 * every level, so a later change of level needs no new posing. Clear undoes all of this and runs
 * before each Build and on destruction.
 */
#include "Client/Visual/Field/PlacedObjectPart.h"

#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/Visual/Field/PlacedObjectResources.h"

namespace {

// Bit v set for the variant codes that take the near flags.
constexpr std::uint64_t kNearVariants = (1ull << 0) | (1ull << 1) | (1ull << 4) | (1ull << 6) | (1ull << 7) |
                                        (1ull << 10) | (1ull << 12) | (1ull << 13) | (1ull << 16) | (1ull << 18) |
                                        (1ull << 19) | (1ull << 22) | (1ull << 24) | (1ull << 25) | (1ull << 28) |
                                        (1ull << 30) | (1ull << 31) | (1ull << 34);

// Searches both mesh lists, although the drawables come from list 0 alone, so a translucent mesh
// in the other list also makes the part non-opaque.
bool UsesTranslucentMaterial(const qel2::CModelData& data)
{
    for (int list = 0; list < 2; ++list)
        for (std::uint32_t g = 0; g < data.GetGroupCount(list); ++g) {
            const qel2::S_MODEL_GROUP* group = data.GetGroup(list, g);
            if (group && (group->nMaterialKind == kTranslucentMaterialA || group->nMaterialKind == kTranslucentMaterialB))
                return true;
        }
    return false;
}

// The scene's render passes of the water surfaces.
constexpr std::uint32_t kWaterPassAnimated = 13; // "CWATER"
constexpr std::uint32_t kWaterPassScrolling = 14; // "SWATER"

bool DrawsInWaterPass(const qel2::CModelData& data)
{
    for (int list = 0; list < 2; ++list)
        for (std::uint32_t g = 0; g < data.GetGroupCount(list); ++g) {
            const qel2::S_MODEL_GROUP* group = data.GetGroup(list, g);
            // The two item counts are walked as one index range: 2 and 3 items give indices 0 to
            // 4. A null group counts as empty.
            const std::uint32_t items = group ? group->nItems0 + group->nItems1 : 0;
            for (std::uint32_t i = 0; i < items; ++i) {
                const qel2::S_MODEL_ITEM* item = data.GetItem(group, i);
                if (item && (item->nPass == kWaterPassAnimated || item->nPass == kWaterPassScrolling))
                    return true;
            }
        }
    return false;
}

} // namespace

CPlacedObjectPart::CPlacedObjectPart() = default;

CPlacedObjectPart::~CPlacedObjectPart()
{
    Clear();
}

void CPlacedObjectPart::ReleaseResources()
{
    Clear();
}

void CPlacedObjectPart::Clear()
{
    // The instances let their model data and texture set go before the part's own references do.
    m_LevelDraw.clear();
    // Goes after m_LevelDraw, which points into it, and before the base releases the instances
    // that its entries point to.
    m_Draw.clear();
    // The qualified name runs only the base's release. An unqualified call would come back through
    // the override into Clear and never end.
    CModelAttachment::ReleaseResources();
    if (m_pTextureSet)
        m_pTextureSet->Release();
    // Reset so that a second Clear, such as the destructor's after ReleaseResources, does not
    // release the set twice.
    m_pTextureSet = nullptr;
    m_Textures.clear();
    m_RenderState.Release();
}

std::uint32_t CPlacedObjectPart::RenderFlagsFor(std::int32_t variant, std::uint32_t flagBase)
{
    // The range is checked first because shifting a 64-bit value by a negative count or by 64 and
    // more is undefined. Over a flag base of 0x7FF, which is cut to 0x3FF, variant 4 gives 0x13FF
    // and variant 5 gives 0x17FF.
    const bool nearKind = variant >= 0 && variant < 64 && ((kNearVariants >> variant) & 1u);
    return (flagBase & kPartFlagBaseMask) | (nearKind ? kPartFlagsNear : kPartFlagsFar);
}

bool CPlacedObjectPart::Build(std::uint32_t modelId, std::uint32_t count, const std::uint32_t* textureIds,
                              std::int32_t variant, std::uint32_t flagBase, bool* translucent)
{
    // Makes the part reusable: whatever an earlier Build acquired goes first. If this Build fails
    // midway, what it has taken so far is held until the next Clear.
    Clear();
    m_nVariant = variant;
    m_bOpaque = true;
    IPlacedObjectResources& resources = GetPlacedObjectResources();
    CResourceRef model;
    if (!resources.AcquireModel(modelId, model))
        return false;
    const int level = resources.GetTextureLevel();
    // Sized once up front, so entry i always belongs to textureIds[i] and the set below can use
    // the same index.
    m_Textures.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        if (!resources.AcquireTexture(textureIds[i], level, m_Textures[i]))
            return false;
    // A model without textures is valid and keeps a null texture set.
    if (count > 0) {
        // One set over the first texture of each file, in record order: the model's materials
        // number their textures that way.
        m_pTextureSet = resources.CreateTextureSet(count);
        if (!m_pTextureSet)
            return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto* file = m_Textures[i].As<qel2::CDX9TexContext>();
            qel2::S_DX9_TEX_ENTRY* slot = m_pTextureSet->GetEntry(i);
            const qel2::S_DX9_TEX_ENTRY* first = file ? file->GetEntry(0) : nullptr;
            if (slot && first) {
                // The set releases its entries' textures when it goes: it holds its own reference.
                *slot = *first;
                if (slot->pTexture)
                    slot->pTexture->AddRef();
            }
        }
    }
    // A model without a list-0 mesh group has nothing to hold its node matrices.
    if (!BindModel(model))
        return false;
    SetTextureContext(m_pTextureSet);
    const qel2::CModelData* data = GetModelData();
    m_Draw.reserve(GetGroupCount());
    for (std::uint32_t g = 0; g < GetGroupCount(); ++g) {
        CAttachmentGroup* instance = GetGroup(g);
        // The attachment's group number is translated to the model's own before the lookup. If the
        // model has no such group, the drawable gets material kind -1 and no primitive groups.
        const qel2::S_MODEL_GROUP* group = data->GetGroup(0, instance->GetGroupIndex());
        S_FIELD_MODEL_PART draw;
        draw.nMaterialKind = group ? static_cast<std::int32_t>(group->nMaterialKind) : -1;
        draw.pInstance = instance;
        draw.nPrimitiveGroups = group ? group->nItems0 + group->nItems1 : 0;
        m_Draw.push_back(draw);
    }
    // Must wait until m_Draw is complete, since it stores the addresses of its elements and a
    // growing vector could move them.
    SelectLevel(0);
    m_nRenderFlags = RenderFlagsFor(variant, flagBase);
    resources.AcquireRenderState(m_nRenderFlags, m_RenderState);
    m_bWater = DrawsInWaterPass(*data);
    // The caller's flag is only ever raised, never cleared, so one variable can gather the answer
    // over several parts. The caller has to start it at false.
    if (UsesTranslucentMaterial(*data)) {
        m_bOpaque = false;
        if (translucent)
            *translucent = true;
    }
    return true;
}

void CPlacedObjectPart::BuildNodeMatrices()
{
    // The base works on whichever level is in use, so the loop switches through them all and the
    // level being drawn is put back at the end.
    const std::int32_t current = CModelAttachment::GetLevel();
    for (std::uint32_t level = 0; level < GetLevelCount(); ++level) {
        UseLevel(static_cast<std::int32_t>(level));
        // Calls the base's version, which handles the level in use; without the qualifier this
        // method would call itself.
        CModelAttachment::BuildNodeMatrices();
    }
    UseLevel(current);
}

void CPlacedObjectPart::UpdateWorldTransform(const S_MATRIX44& transform)
{
    const std::int32_t current = CModelAttachment::GetLevel();
    for (std::uint32_t level = 0; level < GetLevelCount(); ++level) {
        UseLevel(static_cast<std::int32_t>(level));
        // Places levels that are not being drawn too, so SelectLevel can switch to them without
        // the object's transform at hand.
        PlaceWorld(transform);
    }
    UseLevel(current);
}

void CPlacedObjectPart::SetLightBits(std::uint32_t bits)
{
    // The near and far kinds from RenderFlagsFor lie inside this mask and are replaced as well:
    // 0x1403 with bits 2 becomes 0x0803.
    const std::uint32_t flags = (m_nRenderFlags & ~kPartLightBitsMask) | ((bits & 0xFu) << 10);
    if (flags == m_nRenderFlags)
        return;
    m_nRenderFlags = flags;
    // The render-state record belongs to one flag value, so a change needs another record. Without
    // a model only the flags are stored, and Build overwrites them, so light bits have to be set
    // after Build.
    if (!m_Model.IsEmpty())
        GetPlacedObjectResources().AcquireRenderState(m_nRenderFlags, m_RenderState);
}

bool CPlacedObjectPart::IsLoaded() const
{
    return !m_Model.IsEmpty() && HasModel();
}

bool CPlacedObjectPart::HasMeshes() const
{
    const qel2::CModelData* data = GetModelData();
    return data && data->GetSubmeshCount() > 0;
}

void CPlacedObjectPart::SelectLevel(std::uint32_t level)
{
    // With no levels, the count minus 1 below would not be a valid level.
    if (GetLevelCount() == 0)
        return;
    // A request beyond the last level takes the last: level 5 of a part with two becomes 1.
    UseLevel(level < GetLevelCount() ? static_cast<std::int32_t>(level) : static_cast<std::int32_t>(GetLevelCount()) - 1);
    m_LevelDraw.clear();
    // The level's group numbers index m_Draw directly because Build added one drawable per
    // attachment group in the same order.
    if (const std::vector<std::uint32_t>* groups = GetLevelGroups(CModelAttachment::GetLevel()))
        for (std::uint32_t g : *groups)
            if (g < m_Draw.size())
                m_LevelDraw.push_back(&m_Draw[g]);
}

const S_MATRIX44* CPlacedObjectPart::GetInstanceBuffer() const
{
    const std::vector<std::uint32_t>* groups = GetLevelGroups(CModelAttachment::GetLevel());
    // The groups of a level share one skeleton, so the matrices of the first stand for all of
    // them.
    const CAttachmentGroup* pose = groups && !groups->empty() ? GetGroup(groups->front()) : nullptr;
    return pose ? pose->GetNodeMatrices() : nullptr;
}

std::uint32_t CPlacedObjectPart::GetInstanceNodeCount() const
{
    // Picks the same group as GetInstanceBuffer, so the count fits the matrices returned there; a
    // null buffer for want of a group goes with a count of 0.
    const std::vector<std::uint32_t>* groups = GetLevelGroups(CModelAttachment::GetLevel());
    const CAttachmentGroup* pose = groups && !groups->empty() ? GetGroup(groups->front()) : nullptr;
    return pose ? pose->GetMatrixCount() : 0;
}
