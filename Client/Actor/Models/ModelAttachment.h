#pragma once
// A model attachment: the game's wrapper around one model of an actor or effect (the body of a
// scene model or one equipment part). It holds the model and texture references, chooses the
// level of detail and charges the level's node matrices to the frame arena, places the model in
// the world (directly, or on a weighted set of bones of a parent attachment), carries the skin
// colour pairs that the skin shaders read while it draws, and its tint.
//
// The engine instance draws one list-0 mesh group; a level of detail here is the set of list-0
// groups that share one skeleton (levels numbered in the order their skeletons first appear).
// The attachment keeps one engine instance per group: the level's first group poses and places
// the skeleton and the level's other groups take its node matrices.
#include <cstdint>
#include <memory>
#include <vector>

#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/3D_Engine/Math/VectorTypes.h"
#include "Client/Actor/Drawing/RenderScratch.h"
#include "Client/Data/Resources/ResourceRef.h"

namespace qel2 {
class CDX9TexContext;
class CSceneContext;
class CShader;
} // namespace qel2

class CModelAttachment;
class CRenderQueue;

// One mesh group of an attachment, drawn by its own engine instance; the queue drawing's
// preparation calls reach the attachment's draw callback.
class CAttachmentGroup : public qel2::CModelInstance {
public:
    explicit CAttachmentGroup(CModelAttachment& owner) : m_Owner(owner) {}
    void PrepareGroup(qel2::CShader* shader, const qel2::S_MODEL_ITEM* item) override;
    void PrepareGroupAlpha(qel2::CShader* shader, const qel2::S_MODEL_ITEM* item) override;
    CModelAttachment& GetOwner() const { return m_Owner; }

private:
    CModelAttachment& m_Owner;
};

// Node overrides applied on top of a pose: an active word and 128 entries {node, matrix}.
struct S_NODE_TRANSFORM_ENTRY {
    int32_t nNode;
    S_MATRIX44 mMatrix;
};
struct S_NODE_TRANSFORM_LIST {
    static constexpr int kEntries = 128;
    int32_t nActive;
    S_NODE_TRANSFORM_ENTRY aEntries[kEntries];
};

// Two pairs {scale-buffer slot, node} whose node rows take that slot's scale after placement;
// a negative slot moves nothing.
struct S_SPECIAL_NODE_SLOTS {
    int32_t anSlot[2];
    int32_t anNode[2];
};

class CModelAttachment {
public:
    static constexpr int kMaxLinkBones = 5;
    static constexpr uint32_t kNodeMatrixBytes = 64;

    CModelAttachment();
    virtual ~CModelAttachment();
    CModelAttachment(const CModelAttachment&) = delete;
    CModelAttachment& operator=(const CModelAttachment&) = delete;

    // The node matrix of node n copied out; false when it does not exist this frame.
    virtual bool GetNodeMatrix(int32_t node, S_MATRIX44* out) const;
    // Drops the model, the textures and the context; the references go.
    virtual void ReleaseResources();
    // Called before a queued mesh-group item of this model draws with a shader: items whose
    // shader kind is 17 to 21 get the current skin colours in the skin rows.
    virtual void OnDrawItem(qel2::CShader* shader, const qel2::S_MODEL_ITEM* item);

    // Resources, acquired at once. A missing model or texture leaves the previous ones in place.
    bool SetModel(int32_t modelId);
    // Binds a model already acquired (the reference is kept): one engine instance per list-0
    // mesh group, levels by skeleton. False, keeping the previous model, when the reference holds
    // no model or the model has no list-0 group.
    bool BindModel(const CResourceRef& ref);
    bool SetTexture(int32_t textureId, int32_t quality);
    bool SetTextureDefaultQuality(int32_t textureId);

    // The level min(level, levels - 1) and its node matrices from the arena; false without a
    // model or when the arena cannot hold them.
    bool PrepareFrame(int32_t level, S_RENDER_SCRATCH& arena);
    bool SelectLevel(int32_t level, S_RENDER_SCRATCH& arena);
    // Makes level min(level, levels - 1) current without a frame arena: for models whose node
    // matrices are built once and kept in their instances (the placed map objects).
    void UseLevel(int32_t level);
    // The current level's rest pose (local node matrices).
    void BuildNodeMatrices();

    // The orientation and placement of a model: four tilt cases (see the source), then
    // scale x translate(-pivot) x rotation x translate(position), row vectors.
    static S_MATRIX44 BuildPlacementMatrix(const S_VECTOR4& position, const S_VECTOR4& pivot, const S_VECTOR4& facing,
                                           const S_VECTOR4& up, const S_VECTOR4& scale, int32_t tiltX, int32_t tiltZ);
    // Places the model by its placement matrix, with per-node scale vectors when useBuffer is
    // set and a buffer of at least the level's node count is given; then the special slots.
    void SetTransform(const S_VECTOR4& position, const S_VECTOR4& pivot, const S_VECTOR4& facing, const S_VECTOR4& up,
                      const S_VECTOR4& scale, const S_VECTOR4* nodeScales, uint32_t nodeScaleCount, int32_t useBuffer,
                      int32_t tiltX, int32_t tiltZ, const S_SPECIAL_NODE_SLOTS* special);
    // Local node matrices to world matrices under world; the level's other groups follow.
    void PlaceWorld(const S_MATRIX44& world);

    // Weighted link to bones of a parent; the count is clamped to five.
    void SetLink(CModelAttachment* parent, uint32_t count, const int32_t* bones, const float* positionWeights,
                 const float* rotationWeights, int32_t referenceBone, float scale);
    void SetLinkWeights(const float* positionWeights, const float* rotationWeights);
    bool HasLink() const { return m_nLinkCount != 0; }
    // Places the model on the weighted bones; false, placing nothing, while the link's position
    // or rotation weights sum to 0 (a weapon before its first motion gave it link keys).
    bool UpdateLinkedTransform();
    // A plain link: the model follows the parent's node (or its world matrix for node -1).
    void SetParentLink(CModelAttachment* parent, int32_t node);
    CModelAttachment* GetParentLink() const { return m_pParent; }
    int32_t GetParentNode() const { return m_nParentNode; }
    // Places the model by its plain link, or by its own world matrix without one.
    void PlaceByParentLink();

    void ApplyNodeTransforms(const S_NODE_TRANSFORM_LIST& list);

    void SetSkinColours(int32_t set, const S_VECTOR4& a, const S_VECTOR4& b);
    void SelectSkinColours(int32_t set);
    const S_VECTOR4* GetCurrentDiffuse() const { return m_pCurrentDiffuse; }
    const S_VECTOR4* GetCurrentSpecular() const { return m_pCurrentSpecular; }
    // Stores the mode and, when given, the colour; returns the previous mode.
    int32_t SetTintColour(int32_t mode, const S_VECTOR4* colour = nullptr);
    int32_t GetTintMode() const { return m_nTintMode; }
    const S_VECTOR4& GetTintColour() const { return m_vTint; }

    // Node matrix of the current level (world after placement), or null: negative node, no
    // matrices this frame, no model, node past the level's nodes.
    const S_MATRIX44* FindNodeMatrix(int32_t node) const;
    bool GetModelBox(S_VECTOR4& minimum, S_VECTOR4& maximum) const;
    bool HasModel() const { return !m_Groups.empty(); }
    bool HasTexture() const { return !m_Texture.IsEmpty(); }
    bool HasNodeMatrices() const { return m_bFrameReady; }
    void DropNodeMatrices() { m_bFrameReady = false; }
    int32_t GetLevel() const { return m_nLevel; }
    uint32_t GetLevelCount() const { return static_cast<uint32_t>(m_Levels.size()); }
    // Render-queue entries one push of the level takes (primitive groups of its mesh groups);
    // 0 without a model or level.
    uint32_t GetLevelGroupCount(int32_t level) const;
    uint32_t GetLevelNodeCount(int32_t level) const;
    // The engine instances of the list-0 mesh groups in model order, and a level's group indexes
    // (null outside the levels).
    uint32_t GetGroupCount() const { return static_cast<uint32_t>(m_Groups.size()); }
    CAttachmentGroup* GetGroup(uint32_t index) const
    {
        return index < m_Groups.size() ? m_Groups[index].get() : nullptr;
    }
    const std::vector<uint32_t>* GetLevelGroups(int32_t level) const;
    // Matrices of the current level's posing instance (local until placed, world after), null
    // without a model.
    S_MATRIX44* GetNodeMatrices();
    qel2::CModelInstance* GetPoseInstance();
    const S_MATRIX44& GetWorldMatrix() const { return m_mWorld; }
    qel2::CModelData* GetModelData() const;

    // Queues every mesh group of the current level; the number queued.
    int32_t PushToQueue(CRenderQueue& queue, int32_t bucket, int32_t kind, int16_t state);
    // The light context every group draws with (null: the view's).
    void SetSceneContext(qel2::CSceneContext* context);

    // Owner settings.
    float m_fDrawAlpha = 1.0f;
    int32_t m_nTestFlag = 1;
    int32_t m_nShown = 1;
    int32_t m_nColoursChanged = 0;

    // The switch that lets the tint colour reach the texture-factor shader; off, and nothing in
    // the program sets it.
    static bool s_bTintToShader;

protected:
    void SetTextureContext(qel2::CDX9TexContext* textures);
    CAttachmentGroup* PoseGroup() const;
    // The level's other groups take the posing group's matrices.
    void CopyPoseToGroups();

    CResourceRef m_Model;
    CResourceRef m_Texture;

private:
    struct S_LEVEL {
        uint32_t nSkeleton;               // skeleton offset shared by the level's groups
        std::vector<uint32_t> groups;     // indexes into m_Groups
    };

    std::vector<std::unique_ptr<CAttachmentGroup>> m_Groups;
    std::vector<S_LEVEL> m_Levels;
    int32_t m_nLevel = 0;
    bool m_bFrameReady = false;
    qel2::CDX9TexContext* m_pTextures = nullptr;
    qel2::CSceneContext* m_pContext = nullptr;
    S_MATRIX44 m_mWorld;

    int32_t m_anLinkBones[kMaxLinkBones] = {};
    float m_afLinkPosition[kMaxLinkBones] = {};
    float m_afLinkRotation[kMaxLinkBones] = {};
    S_VECTOR4 m_aSkin0[2];
    S_VECTOR4 m_aSkin1[2];
    S_VECTOR4 m_vSkin2;
    const S_VECTOR4* m_pCurrentDiffuse;
    const S_VECTOR4* m_pCurrentSpecular;
    S_VECTOR4 m_vTint = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_nTintMode = 0;
    float m_afDrawColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    CModelAttachment* m_pLinkParent = nullptr;
    uint32_t m_nLinkCount = 0;
    int32_t m_nLinkReferenceBone = -1;
    float m_fLinkScale = 1.0f;
    CModelAttachment* m_pParent = nullptr;
    int32_t m_nParentNode = -1;
};

// The colour the skin shader gets while no set is chosen: (1, 0, 1, 1).
extern const S_VECTOR4 g_vDefaultSkinColour;
