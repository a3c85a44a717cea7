#pragma once
// The model with parts: an animated model whose body carries a set of part attachments
// (clothes, weapons, hair) described by a part set that the look owns. Skins are applied to
// the body and the parts, at once or through the background loaders; the parts follow the body
// (its root, one of its nodes, or a weighted set of its bones) and are submitted with it.
#include <cstdint>
#include <memory>
#include <vector>

#include "Client/Actor/Models/AnimatedModel.h"

// A skin: model id (file 0x01010000 + id; 0 = none), count word (bit 0 the list flag, bits
// 1..15 the number of textures) and up to eight texture ids (files 0x01020000 + id).
struct S_SKIN_DESC {
    uint16_t nModelId;
    uint16_t nCountWord;
    uint16_t anTextureIds[8];
};
static_assert(sizeof(S_SKIN_DESC) == 20, "skin record");

constexpr int32_t kModelFileBase = 0x01010000;
constexpr int32_t kTextureFileBase = 0x01020000;

enum EAttachKind : int32_t {
    ATTACH_ROOT = 0,     // follows the root of the body
    ATTACH_NODE = 1,     // follows one body node
    ATTACH_WEIGHTED = 2, // weighted link to body bones
};

// Part flags.
constexpr uint32_t kPartPresent = 1u << 1;
constexpr uint32_t kPartShown = 1u << 2;
constexpr uint32_t kPartHoldsParts = 1u << 3;   // no parts submitted while this one loads
constexpr uint32_t kPartChannel0 = 1u << 4;
constexpr uint32_t kPartChannel1 = 1u << 5;
constexpr uint32_t kPartChannel2 = 1u << 6;
inline int32_t PartSkinColourSet(uint32_t flags)
{
    return static_cast<int32_t>(flags >> 28);
}

// One part, filled by the look; the lists of a weighted link belong to the look.
struct S_PART_RECORD {
    int32_t nAttachKind = ATTACH_ROOT;
    int32_t nParam1 = 0;                       // node (kind 1) or bone count (kind 2)
    float fLinkScale = 1.0f;                   // kind 2
    const int32_t* pBones = nullptr;           // kind 2
    const float* pPositionWeights = nullptr;   // kind 2
    const float* pRotationWeights = nullptr;   // kind 2
    S_SKIN_DESC skin = {};
    uint32_t nFlags = 0;
};

struct S_PART_SET {
    S_SKIN_DESC baseSkin = {};
    const void* pBaseRow = nullptr;            // the look's table row; its first record is the body's metrics
    int32_t nPartCount = 0;
    const S_PART_RECORD* pParts = nullptr;
};

// ApplySkin results.
constexpr int32_t kSkinNoModel = 1;
constexpr int32_t kSkinNoTextures = 2;
// What ApplyPart applies.
constexpr int32_t kApplySkin = 1;
constexpr int32_t kApplyFlags = 2;

class CPartedModel : public CAnimatedModel {
public:
    ~CPartedModel() override;

    // Load mode 1: requests through the deferred loaders; 0: at once.
    static int32_t ApplySkin(CDeferredAttachment& attachment, const S_SKIN_DESC& skin, int32_t loadMode);
    bool ApplyPartSet(const S_PART_SET* set);
    bool ApplyPart(int32_t index, int32_t what);
    // Prepares, poses and places every loaded part; 0 when the frame arena ran out.
    virtual int32_t UpdateParts(float dt, S_RENDER_SCRATCH& arena);
    virtual int32_t IsDetailActive() const = 0;

    void SetDrawAlpha(float alpha) override;
    int32_t SubmitParts(CRenderQueue& queue, int32_t bucket, int32_t kind, int32_t& budget) override;

    void SetLoadMode(int32_t mode) { m_nLoadMode = mode; }
    int32_t GetLoadMode() const { return m_nLoadMode; }
    int32_t GetPartCount() const { return m_pPartSet ? m_pPartSet->nPartCount : 0; }
    CDeferredAttachment* GetPart(int32_t index) const;
    const S_PART_SET* GetPartSet() const { return m_pPartSet; }
    void FreeParts();
    void SetChannelColour0(const S_VECTOR4& a, const S_VECTOR4& b);
    void SetChannelColour1(const S_VECTOR4& a, const S_VECTOR4& b);
    void SetChannelColour2(const S_VECTOR4& a);
    void BindSceneContext(qel2::CSceneContext* context);

    int32_t m_nTransformDirty = 0;

protected:
    const S_PART_SET* m_pPartSet = nullptr;
    std::vector<std::unique_ptr<CDeferredAttachment>> m_Parts;
    int32_t m_nLoadMode = 1;

private:
    void SetChannel(uint32_t bit, int32_t set, const S_VECTOR4& a, const S_VECTOR4& b);
    bool PartsHeldBack() const;
};
