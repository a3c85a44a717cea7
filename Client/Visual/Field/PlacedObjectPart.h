#pragma once
// One model part of a placed map object: a model attachment holding its model and the textures
// of its model record (bound as one texture set), with the variant code of its placement, its
// render flags with their shared render-state record, and the node matrices of its model placed
// by the object's transform. Every list-0 mesh group of the model is drawn through the
// attachment's engine instance of that group, so the part hands the map-object queues one
// drawable per group, with the group's material kind. The object never moves: every level is
// posed and placed once, when it is built, and kept in the instances.
#include <cstdint>
#include <memory>
#include <vector>

#include "Client/3D_Engine/Math/VectorTypes.h"
#include "Client/Actor/Models/ModelAttachment.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/Resources/ResourceRef.h"

namespace qel2 {
class CDX9TexContext;
class CModelData;
} // namespace qel2

// Model and texture file groups of the placed objects' parts.
constexpr std::uint32_t kPlacedModelGroup = 0x02070000;
constexpr std::uint32_t kPlacedTextureGroup = 0x02030000;
// Render flags: the flag base's bits and the two kinds a variant selects.
constexpr std::uint32_t kPartFlagBaseMask = 0x3FF;
constexpr std::uint32_t kPartFlagsNear = 0x1000;
constexpr std::uint32_t kPartFlagsFar = 0x1400;
constexpr std::uint32_t kPartLightBitsMask = 0x3C00;   // bits 10 to 13
// Material codes whose meshes make a part non-opaque.
constexpr std::uint32_t kTranslucentMaterialA = 13;
constexpr std::uint32_t kTranslucentMaterialB = 14;

class CPlacedObjectPart : public CModelAttachment {
public:
    CPlacedObjectPart();
    ~CPlacedObjectPart() override;
    CPlacedObjectPart(const CPlacedObjectPart&) = delete;
    CPlacedObjectPart& operator=(const CPlacedObjectPart&) = delete;

    // The render flags of a variant code over a flag base: its low 10 bits with 0x1000 for the
    // variants 0, 1, 4, 6, 7, 10, 12, 13, 16, 18, 19, 22, 24, 25, 28, 30, 31, 34, else 0x1400.
    static std::uint32_t RenderFlagsFor(std::int32_t variant, std::uint32_t flagBase);

    // Loads the model (file id) and its count textures (file ids) at the texture quality level,
    // keeps the variant, makes the instances and takes the render-state record of its flags.
    // False when the model or a texture is not loaded or the model has no list-0 mesh group
    // (nothing to hold its node matrices). translucent is set when a mesh of either list uses
    // material code 13 or 14 (the part is then not opaque).
    bool Build(std::uint32_t modelId, std::uint32_t count, const std::uint32_t* textureIds, std::int32_t variant,
               std::uint32_t flagBase, bool* translucent);
    // Drops the model, the texture set and the render-state record.
    void ReleaseResources() override;
    // Rest-pose node matrices of every level; then their world transforms from the object's.
    void BuildNodeMatrices();
    void UpdateWorldTransform(const S_MATRIX44& transform);
    // Replaces bits 10 to 13 of the render flags with the low four bits of bits.
    void SetLightBits(std::uint32_t bits);

    bool IsLoaded() const;
    // Whether the model has meshes to draw.
    bool HasMeshes() const;
    std::int32_t GetVariant() const { return m_nVariant; }
    std::uint32_t GetRenderFlags() const { return m_nRenderFlags; }
    const CResourceRef& GetRenderState() const { return m_RenderState; }
    bool IsOpaque() const { return m_bOpaque; }
    // True when a mesh group of its model draws in a water pass ("CWATER" or "SWATER"): the
    // object then belongs to the water surfaces' pass.
    bool DrawsWater() const { return m_bWater; }
    qel2::CDX9TexContext* GetTextureSet() const { return m_pTextureSet; }
    // The node matrices of the current level's first mesh group (64 bytes a node), null before
    // Build.
    const S_MATRIX44* GetInstanceBuffer() const;
    std::uint32_t GetInstanceNodeCount() const;
    // Levels of detail are the attachment's: the list-0 mesh groups that share one skeleton,
    // numbered in the order their skeletons first appear. The part draws one level:
    // min(level, levels - 1); 0 after Build.
    std::uint32_t GetLevel() const { return static_cast<std::uint32_t>(CModelAttachment::GetLevel()); }
    void SelectLevel(std::uint32_t level);
    // The drawables the queues take, one per list-0 mesh group of the current level.
    std::uint32_t GetDrawCount() const { return static_cast<std::uint32_t>(m_LevelDraw.size()); }
    S_FIELD_MODEL_PART* GetDraw(std::uint32_t i) { return i < m_LevelDraw.size() ? m_LevelDraw[i] : nullptr; }

private:
    void Clear();

    std::vector<CResourceRef> m_Textures;
    qel2::CDX9TexContext* m_pTextureSet = nullptr;
    CResourceRef m_RenderState;
    std::vector<S_FIELD_MODEL_PART> m_Draw;          // one per mesh group, in model order
    std::vector<S_FIELD_MODEL_PART*> m_LevelDraw;   // the current level's drawables
    std::int32_t m_nVariant = 0;
    std::uint32_t m_nRenderFlags = 0;
    bool m_bOpaque = true;
    bool m_bWater = false;
};
