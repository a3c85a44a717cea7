/*
 * Wraps one effect object and applies each operation to its containers: stepping, drawing,
 * restarting, placing and colouring. Reset returns the instance to its defaults, Setup then makes
 * the object from a definition, and an attach call may bind it to an actor's model or to another
 * effect's model. Stepping, restarting and drawing first go through RefreshAttachment, so an
 * effect whose model is gone or not ready neither moves nor shows. The setters skip that check and
 * do nothing without an object.
 */
#include "Client/Visual/Effects/EffectInstance.h"

#include <cstring>

#include "Client/3D_Engine/Effect/EffectContainer.h"
#include "Client/3D_Engine/Effect/EffectDisplayList.h"
#include "Client/3D_Engine/Effect/EffectObject.h"
#include "Client/3D_Engine/Effect/Particles/ParticlePositionHook.h"
#include "Client/Visual/Effects/EffectDataTables.h"

// Translation stays zero in row 3, the row SetPosition writes, and the final 1 keeps the matrix
// affine.
void MakeScaleMatrix(S_MATRIX44& out, float x, float y, float z)
{
    std::memset(&out, 0, sizeof(out));
    out.m[0][0] = x;
    out.m[1][1] = y;
    out.m[2][2] = z;
    out.m[3][3] = 1.0f;
}

// Drops the held object before restoring the defaults. Actor id 0 and effect model key 0 both mean
// not attached, which is what RefreshAttachment tests. The lookup pointer is left as it is.
void CEffectInstance::Reset()
{
    Release();
    m_pNextFree = nullptr;
    m_nDrawListSelector = 1;
    m_nPriority = 0;
    m_fFadeRemaining = 0.0f;
    m_nVisible = 1;
    m_nFading = 0;
    m_nUpdatedThisFrame = 0;
    m_nEssential = 0;
    m_nActorId = 0;
    m_nBone = 0;
    m_nEffectModelKey = 0;
    m_nCategory = 0;
}

int CEffectInstance::Setup(const S_EFFECT_DEFINITION& definition, IEffectGraphics& graphics, const CResourceRef& textures)
{
    const uint32_t fileId = 0x05000000u | definition.nFileIndex;
    // Success needs both a true result and an object. On failure Release also drops any data or
    // texture reference already filled in, so the instance ends up empty.
    if (!graphics.MakeEffectObject(fileId, textures, m_Object) || !m_Object.pObject) {
        Release();
        return 0;
    }
    // The colours go to the containers, so they can be set only once the object exists.
    SetColorRed(definition.nRed * kEffectColourFactor);
    SetColorGreen(definition.nGreen * kEffectColourFactor);
    SetColorBlue(definition.nBlue * kEffectColourFactor);
    m_nDrawListSelector = definition.nDrawList;
    return 1;
}

// The object goes first, then the data and texture references made with it. The pointer is cleared
// because the other methods use null as the sign of an empty instance.
void CEffectInstance::Release()
{
    qel2::ReleaseRef(m_Object.pObject);
    m_Object.pObject = nullptr;
    m_Object.dataRef.Release();
    m_Object.textureRef.Release();
}

void CEffectInstance::AttachToModel(const S_EFFECT_ATTACH_TARGET& model, int32_t bone)
{
    m_nActorId = model.nActorId;
    // A bone outside the model falls back to bone 0: with 20 bones, 19 is kept while 20 and -1
    // become 0.
    m_nBone = bone >= 0 && bone < model.nBoneCount ? bone : 0;
    qel2::CEffectObject* object = m_Object.pObject;
    for (uint32_t i = 0; object && i < object->GetContainerCount(); ++i)
        object->GetContainer(i)->SetParent(model.pSource, m_nBone);
}

void CEffectInstance::AttachToEffectModel(IEffectAttachments& lookup, int32_t key, int32_t bone)
{
    S_EFFECT_ATTACH_TARGET model;
    // An unknown key changes nothing, so an earlier attachment stays. AttachToModel differs: it
    // records the actor and bone even without an object.
    if (!m_Object.pObject || !lookup.FindEffectModel(key, model))
        return;
    m_nEffectModelKey = key;
    m_nBone = bone >= 0 && bone < model.nBoneCount ? bone : 0;
    for (uint32_t i = 0; i < m_Object.pObject->GetContainerCount(); ++i)
        m_Object.pObject->GetContainer(i)->SetParent(model.pSource, m_nBone);
}

// Reports whether the effect may run now, and binds it again if the actor's model source has
// changed. An unattached instance passes at once. The object must not be null when an actor is
// set; the callers test that first.
bool CEffectInstance::RefreshAttachment()
{
    qel2::CEffectObject* object = m_Object.pObject;
    if (m_nActorId != 0) {
        S_EFFECT_ATTACH_TARGET model;
        if (!m_pLookup || !m_pLookup->FindActorModel(m_nActorId, model) || !model.bReady)
            return false;
        bool following = true;
        // A single container with a different parent is enough to attach them all again.
        for (uint32_t i = 0; i < object->GetContainerCount(); ++i)
            following = following && object->GetContainer(i)->GetParent() == model.pSource;
        if (!following) {
            // AttachToModel copies the id out of the target, so the known id is written in first;
            // otherwise the instance would take whatever id the lookup left there. The bone is
            // checked again against the new model's bone count.
            model.nActorId = m_nActorId;
            AttachToModel(model, m_nBone);
        }
    }
    // An effect model is only checked for being present and ready; its containers are not given a
    // new parent here.
    if (m_nEffectModelKey != 0) {
        S_EFFECT_ATTACH_TARGET model;
        if (!m_pLookup || !m_pLookup->FindEffectModel(m_nEffectModelKey, model) || !model.bReady)
            return false;
    }
    return true;
}

bool CEffectInstance::Step(float dt)
{
    qel2::CEffectObject* object = m_Object.pObject;
    if (!object || !RefreshAttachment())
        return false;
    for (uint32_t i = 0; i < object->GetContainerCount(); ++i)
        object->GetContainer(i)->Update(dt);
    return true;
}

// Alive is tested after the step, so the step that finishes the last container already returns 0.
// A missing or unready model gives 0 as well, so the caller cannot tell the two apart.
int CEffectInstance::Advance(float dt)
{
    return Step(dt) && IsAlive() ? 1 : 0;
}

// Marks the instance only when the step really ran, and unlike Advance does not report whether the
// effect has finished.
void CEffectInstance::Update(float dt)
{
    if (Step(dt))
        m_nUpdatedThisFrame = 1;
}

void CEffectInstance::Restart()
{
    qel2::CEffectObject* object = m_Object.pObject;
    if (!object || !RefreshAttachment())
        return;
    for (uint32_t i = 0; i < object->GetContainerCount(); ++i)
        object->GetContainer(i)->Restart();
}

bool CEffectInstance::Draw(qel2::CDX9EffectDisplayList& list)
{
    qel2::CEffectObject* object = m_Object.pObject;
    if (!object || !RefreshAttachment())
        return false;
    list.DrawEffectObject(object);
    return true;
}

// Works without the attachment check, so an effect can be stopped while its model is missing. The
// object stays held until Release.
void CEffectInstance::StopEmitting()
{
    qel2::CEffectObject* object = m_Object.pObject;
    for (uint32_t i = 0; object && i < object->GetContainerCount(); ++i)
        object->GetContainer(i)->StopElements();
}

// Writes the local matrix of every container and returns their total element count; 0 means no
// object or no elements.
int CEffectInstance::SetWorldMatrix(const S_MATRIX44& matrix)
{
    qel2::CEffectObject* object = m_Object.pObject;
    if (!object)
        return 0;
    int elements = 0;
    for (uint32_t i = 0; i < object->GetContainerCount(); ++i) {
        object->GetContainer(i)->SetLocalMatrix(matrix);
        elements += static_cast<int>(object->GetContainer(i)->GetElementCount());
    }
    return elements;
}

void CEffectInstance::SetPosition(float x, float y, float z, float w)
{
    qel2::CEffectObject* object = m_Object.pObject;
    for (uint32_t i = 0; object && i < object->GetContainerCount(); ++i) {
        // Starts from the current matrix so that rotation and scale in the upper rows survive;
        // only row 3 is replaced.
        S_MATRIX44 m = object->GetContainer(i)->GetLocalMatrix();
        m.m[3][0] = x;
        m.m[3][1] = y;
        m.m[3][2] = z;
        m.m[3][3] = w;
        object->GetContainer(i)->SetLocalMatrix(m);
    }
}

void CEffectInstance::SetParameter(int which, float v)
{
    qel2::CEffectObject* object = m_Object.pObject;
    for (uint32_t i = 0; object && i < object->GetContainerCount(); ++i) {
        qel2::CEffectContainer* c = object->GetContainer(i);
        if (which == 3)
            c->SetGeneratorValue3(v);
        else if (which == 9)
            c->SetGeneratorValue9(v);
        else if (which == 10)
            c->SetGeneratorValue10(v);
        else
            c->SetGeneratorValue11(v);
    }
}

void CEffectInstance::SetColorRed(float v)
{
    SetParameter(9, v);
}

void CEffectInstance::SetColorGreen(float v)
{
    SetParameter(10, v);
}

void CEffectInstance::SetColorBlue(float v)
{
    SetParameter(11, v);
}

void CEffectInstance::SetParam3(float v)
{
    SetParameter(3, v);
}

void CEffectInstance::SetEmitterUserValue(uint32_t slot, uintptr_t value)
{
    qel2::CEffectObject* object = m_Object.pObject;
    if (object && object->GetContainerCount() > 0)
        object->GetContainer(0)->SetUserValue(slot, value);
}

// Only the first container receives the hook. The result is true only if it has elements and every
// one accepted.
bool CEffectInstance::SetParticlePositionHook(qel2::IParticlePositionHook* hook, uint32_t value)
{
    qel2::CEffectObject* object = m_Object.pObject;
    if (!object || object->GetContainerCount() == 0)
        return false;
    qel2::CEffectContainer* emitter = object->GetContainer(0);
    bool installed = emitter->GetElementCount() > 0;
    for (uint32_t i = 0; i < emitter->GetElementCount(); ++i)
        installed = qel2::SetParticlePositionCallback(emitter->GetElement(i), hook, value) && installed;
    return installed;
}

// One unfinished container keeps the whole effect alive; without an object or containers it counts
// as finished.
bool CEffectInstance::IsAlive() const
{
    qel2::CEffectObject* object = m_Object.pObject;
    for (uint32_t i = 0; object && i < object->GetContainerCount(); ++i) {
        if (!object->GetContainer(i)->IsFinished())
            return true;
    }
    return false;
}
