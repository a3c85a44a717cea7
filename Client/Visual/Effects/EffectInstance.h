#pragma once
// One playing engine effect as the game sees it: the engine effect object made from an effect
// definition, the references that keep its data alive, the priority and category the
// effect-command task counts it under, and what it follows: a bone of an actor's model, a bone
// of an effect model, or nothing (then a world matrix places it).
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Visual/Effects/EffectGraphics.h"

namespace qel2 {
class CDX9EffectDisplayList;
class IModelAttachment;
class IParticlePositionHook;
} // namespace qel2
struct S_EFFECT_DEFINITION;

// A model an instance follows: its bone source, its bone count and whether it is ready to be
// followed (a model still loading is not).
struct S_EFFECT_ATTACH_TARGET {
    qel2::IModelAttachment* pSource = nullptr;
    int32_t nBoneCount = 0;
    int32_t nActorId = 0;
    bool bReady = false;
};

// Where instances find the models they follow; the program's answers through the actor and
// effect-model lookups, tests install their own.
class IEffectAttachments {
public:
    virtual ~IEffectAttachments() = default;
    virtual bool FindActorModel(int32_t actorId, S_EFFECT_ATTACH_TARGET& out) = 0;
    virtual bool FindEffectModel(int32_t key, S_EFFECT_ATTACH_TARGET& out) = 0;
};

// The program's model lookups.
IEffectAttachments& GetGameEffectAttachments();

// The colour factor of effect definitions: a byte times this (0.003921, not 1/255).
constexpr float kEffectColourFactor = 0.003921f;

// The 4 x 4 matrix with the diagonal (x, y, z, 1), every other element 0.
void MakeScaleMatrix(S_MATRIX44& out, float x, float y, float z);

class CEffectInstance {
public:
    CEffectInstance() { Reset(); }
    ~CEffectInstance() { Release(); }
    CEffectInstance(const CEffectInstance&) = delete;
    CEffectInstance& operator=(const CEffectInstance&) = delete;

    // drawListSelector 1 and visible 1, every other field 0 (no object, empty references).
    void Reset();
    // Sets the record up from a definition: effect data 0x05000000 | file index, the object
    // with the shared textures, the colour parameters and the draw-list selector. 0 on failure
    // (the record then holds no object).
    int Setup(const S_EFFECT_DEFINITION& definition, IEffectGraphics& graphics, const CResourceRef& textures);
    // Drops the engine object and both references.
    void Release();

    void AttachToModel(const S_EFFECT_ATTACH_TARGET& model, int32_t bone);
    void AttachToEffectModel(IEffectAttachments& lookup, int32_t key, int32_t bone);

    // Each first refreshes the attachment and does nothing while a followed model is missing
    // or not ready.
    int Advance(float dt);
    void Update(float dt);
    void Restart();
    // Hands the elements to the effect display list being filled; false when there is no object
    // or a followed model is missing or not ready (its particles are then not drawn either).
    bool Draw(qel2::CDX9EffectDisplayList& list);
    // Tells every element to stop; existing particles live on.
    void StopEmitting();

    int SetWorldMatrix(const S_MATRIX44& matrix);
    void SetPosition(float x, float y, float z, float w);
    void SetColorRed(float v);
    void SetColorGreen(float v);
    void SetColorBlue(float v);
    // Effect parameter 3 of every element (the size of an equipment glow).
    void SetParam3(float v);
    // A user value of the first container (its emitter), e.g. the model object it follows.
    void SetEmitterUserValue(uint32_t slot, uintptr_t value);
    // A position hook with its value on the particle systems of the first container (its
    // emitter); a null hook takes it off. False when there is no object or no id is free.
    bool SetParticlePositionHook(qel2::IParticlePositionHook* hook, uint32_t value);
    // True when at least one container of the object has not finished.
    bool IsAlive() const;

    qel2::CEffectObject* GetObject() const { return m_Object.pObject; }
    void SetLookup(IEffectAttachments* lookup) { m_pLookup = lookup; }

    // Free-list link while the record is free.
    CEffectInstance* m_pNextFree = nullptr;
    int32_t m_nDrawListSelector = 1;
    uint32_t m_nPriority = 0;
    float m_fFadeRemaining = 0.0f;
    int32_t m_nVisible = 1;
    int32_t m_nFading = 0;
    int32_t m_nUpdatedThisFrame = 0;
    int32_t m_nEssential = 0;
    int32_t m_nActorId = 0;
    int32_t m_nBone = 0;
    int32_t m_nEffectModelKey = 0;
    int32_t m_nCategory = 0;

private:
    // False when a followed model is missing or not ready (the operation is then skipped).
    bool RefreshAttachment();
    // Advances every container; false when skipped.
    bool Step(float dt);
    void SetParameter(int which, float v);

    S_GRAPHICS_EFFECT_OBJECT m_Object; // object, dataRef and textureRef
    IEffectAttachments* m_pLookup = nullptr;
};
