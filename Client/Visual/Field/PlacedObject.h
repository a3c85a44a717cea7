#pragma once
// A placed map object: the model parts of its placement entry placed by its record's transform,
// with the distance from the view and its level of detail, the fade of its size class and the
// far fade, the two hysteresis flags (detail and near), and the record it was built for. The
// map-object queues draw it through its field model (one drawable per mesh group of its parts).
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Client/Data/FieldScene.h"
#include "Client/Render/Field/FieldRenderState.h"
#include "Client/Visual/Field/ModelObject.h"
#include "Client/Visual/Field/PlacedObjectPart.h"

class CPlacedObject;

// An object record: one of a map's object list (its fields copied out of the list's block) or
// one allocated for a dynamic object. The object built for it hangs on it.
struct S_OBJECT_RECORD {
    std::uint32_t nObjectId;        // 0   also the id of its field node (class code 5)
    std::uint32_t nPlacementKey;    // 4   a placement entry's key
    std::uint32_t nState;           // 8   1..7
    float afBoxMin[3];              // 12
    float afBoxMax[3];              // 24
    float afCentre[3];              // 36
    float fHalfDiagonal;            // 48
    float afTransform[16];          // 52  row-major
    CPlacedObject* pObject;         // 116 null when none was built (aligned to 120 on 64-bit builds)
};
static_assert(offsetof(S_OBJECT_RECORD, afBoxMin) == 12, "box at 12");
static_assert(offsetof(S_OBJECT_RECORD, afCentre) == 36, "centre at 36");
static_assert(offsetof(S_OBJECT_RECORD, afTransform) == 52, "transform at 52");
static_assert(offsetof(S_OBJECT_RECORD, pObject) == (sizeof(void*) == 4 ? 116 : 120), "object after the transform");

// Size classes by box volume.
constexpr std::int32_t kSizeClassSmall = 0;
constexpr std::int32_t kSizeClassLarge = 1;
constexpr float kSizeClassSmallVolume = 4000000.0f;
constexpr float kSizeClassLargeVolume = 40000000.0f;
constexpr float kSizeClassFadeStart = 9900.0f;
constexpr float kSizeClassHidden = 11000.0f;
// A volume this close to 0 matches no class.
constexpr float kFlatVolume = 0.0011920929f;
// Levels of detail run 0..1023 over the view range.
constexpr std::uint32_t kMaxDetailLevel = 1023;
// The fade value moves towards its target by this much a second.
constexpr float kPlacedFadeRate = 1.0f;

class CPlacedObject : public CModelObject {
public:
    // Hands a part to the renderer with its node matrices and the near flag; false refuses it.
    using PartHandOver = std::function<bool(CPlacedObjectPart& part, const S_MATRIX44* nodes, std::uint32_t nodeCount,
                                            bool nearFlag)>;

    CPlacedObject();
    ~CPlacedObject() override;

    // The size class of a box volume: the first whose limit is not below it; a flat volume or
    // one above every limit keeps the large class.
    static std::int32_t SizeClassOf(float volume);

    // Distance (horizontal, box centre to the view's x/z) and level trunc(d / range x 1024), at
    // most 1023; without a source record or a view, or with a view range of 0, the largest float
    // and level 1023.
    void UpdateDistance(const S_FIELD_VIEW* view);
    // 1 (hidden) at or beyond the class's hide distance; beyond its fade start the fade value and
    // target both follow (S^2 - d^2) / (S^2 - E^2); nearer the target becomes 1. 0 otherwise and
    // for a class that never fades.
    int UpdateSizeClassFade();
    // 1 (hidden) at or beyond F; beyond 0.9 F the far-fade factor is (F^2 - d^2) / (F^2 - (0.9 F)^2),
    // else 1. 0 otherwise.
    int UpdateFarFade(float farDistance);
    // Hysteresis: cleared while D^2 > d^2, set once d^2 > 1.3 D^2, kept between.
    void UpdateDetailFlag(float distance);
    // The same on plain distances: cleared while D > d, set once d > 1.3 D, kept between.
    void UpdateNearFlag(float distance);
    // The fade value one step towards the fade target.
    void StepFade(float seconds);
    // Hands the parts over from the last to the first: stops (false) at a part whose model is not
    // loaded and at a refusal; parts whose model has no meshes are passed by. Then the base step.
    bool Submit(float time, const PartHandOver& handOver);

    // Parts.
    void AddPart(std::unique_ptr<CPlacedObjectPart> part);
    // Every part draws its level min(level, its levels - 1). The field model's update selects
    // level 1 while the detail flag is set and level 0 otherwise (a model without a second level
    // keeps its only one).
    void SelectPartLevel(std::uint32_t level);
    std::uint32_t GetPartLevel() const { return m_nPartLevel; }
    void DestroyParts();
    std::int32_t GetPartCount() const { return static_cast<std::int32_t>(m_Parts.size()); }
    CPlacedObjectPart* GetPart(std::int32_t i) const;

    float GetDistance() const { return m_State.fDistance; }
    std::uint32_t GetLevel() const { return m_nLevel; }
    float GetFadeValue() const { return m_State.fFadeAlpha; }
    float GetFadeTarget() const { return m_State.fFadeTarget; }
    void SetFadeValue(float value) { m_State.fFadeAlpha = value; }
    void SetFadeTarget(float target) { m_State.fFadeTarget = target; }
    float GetFarFade() const { return m_fFarFade; }
    bool GetNearFlag() const { return m_bNear; }
    bool GetDetailFlag() const { return m_bDetail; }
    std::int32_t GetSizeClass() const { return m_State.nSizeClass; }
    void SetSizeClass(std::int32_t sizeClass) { m_State.nSizeClass = sizeClass; }
    S_OBJECT_RECORD* GetSource() const { return m_pSource; }
    void SetSource(S_OBJECT_RECORD* record) { m_pSource = record; }
    std::uint32_t GetGroup() const { return m_nGroup; }
    void SetGroup(std::uint32_t group) { m_nGroup = group; }
    bool HasTranslucentMaterial() const { return m_bTranslucentMaterial; }
    void SetTranslucentMaterial() { m_bTranslucentMaterial = true; }

    // What the map-object queues draw.
    IFieldModel& GetFieldModel() { return m_Model; }

private:
    // The object as the map-object renderer sees it.
    class CFieldModel : public IFieldModel {
    public:
        explicit CFieldModel(CPlacedObject& owner) : m_Owner(owner) {}
        S_FIELD_MODEL_STATE& GetState() override { return m_Owner.m_State; }
        uint32_t GetPartCount() const override { return static_cast<uint32_t>(m_Owner.m_Draw.size()); }
        S_FIELD_MODEL_PART* GetPart(uint32_t index) override
        {
            return index < m_Owner.m_Draw.size() ? m_Owner.m_Draw[index] : nullptr;
        }
        void GetBounds(S_VECTOR4& centre, float& radius, S_VECTOR4& boxMin, S_VECTOR4& boxMax) const override;
        void Animate(float) override {}
        void UpdateDistance(const qel2::CCamera& camera) override;
        void Update(float seconds) override;
        float GetGlowValue() const override { return 1.0f; }

    private:
        CPlacedObject& m_Owner;
    };

    S_FIELD_MODEL_STATE m_State;
    std::uint32_t m_nLevel = kMaxDetailLevel;
    bool m_bNear = false;
    bool m_bDetail = false;
    std::vector<std::unique_ptr<CPlacedObjectPart>> m_Parts;
    std::vector<S_FIELD_MODEL_PART*> m_Draw;
    std::uint32_t m_nPartLevel = 0;
    S_OBJECT_RECORD* m_pSource = nullptr;
    float m_fFarFade = 1.0f;
    bool m_bTranslucentMaterial = false;
    std::uint32_t m_nGroup = 0;
    CFieldModel m_Model;
};
