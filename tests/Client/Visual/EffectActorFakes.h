/*
 * Answers the effect tests' questions about actors, models and bones from plain maps that a test
 * fills and may change between frames. AddActor and AddModel put in records with usable defaults
 * and return references for further changes, and the lookups copy a record out or return false for
 * an unknown id. The actor and model maps are separate, so an actor with a model needs both calls.
 * Hit shakes are not carried out but written to a list of strings that a test can compare.
 */
#pragma once
// Actors and models by id for the effect family tests: both the families' lookups and the
// instances' attachment lookups answer from here, and tests change them between frames.
#include "Client/3D_Engine/Scene/ModelAttachment.h"
#include "Client/Visual/Effects/EffectActors.h"
#include "Client/Visual/Effects/EffectInstance.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace effect_test {

// The default of nOwn; an actor added under this id counts as the own player until a test changes
// nOwn.
constexpr int32_t kFakeOwnPlayer = 0x01000001;

// A model whose every bone leaves the matrix it is given as it is.
class CBones : public qel2::IModelAttachment {
public:
    S_MATRIX44* GetNodeMatrix(int32_t, S_MATRIX44* out) override { return out; }
    S_MATRIX44* GetNodeInverseMatrix(int32_t, S_MATRIX44* out) override { return out; }
    // The matrix to transform is ignored: the result keeps what the caller had in it and does not
    // become a copy of the input.
    S_MATRIX44* TransformByNode(int32_t, S_MATRIX44* out, const S_MATRIX44&) override { return out; }
    S_MATRIX44* GetNodeRestMatrix(int32_t, S_MATRIX44* out) override { return out; }
    const S_MATRIX44* FindNodeMatrix(int32_t) override { return nullptr; }
};

// Actors and models by id; both lookups of the families and of the instances answer from here.
class CFakeActors : public IEffectActors, public IEffectAttachments {
public:
    int32_t OwnPlayerId() override { return nOwn; }
    bool FindActor(int32_t id, S_EFFECT_ACTOR& out) override
    {
        const auto it = actors.find(id);
        if (it == actors.end())
            return false;
        out = it->second;
        return true;
    }
    bool FindModel(int32_t id, S_EFFECT_ACTOR_MODEL& out) override
    {
        const auto it = models.find(id);
        if (it == models.end())
            return false;
        out = it->second;
        return true;
    }
    bool GetBoneMatrix(int32_t id, int32_t bone, S_MATRIX44& out) override
    {
        // Bone matrices come from this map alone. AddModel puts none in, so a test must add each
        // bone it wants found.
        const auto it = bones.find({id, bone});
        if (it == bones.end())
            return false;
        out = it->second;
        return true;
    }
    void StartHitShake(int32_t id, float strength, int32_t mode, float duration, float period) override
    {
        // std::to_string writes a float with six decimals: id 7, strength 0.5, mode 1, duration 2
        // and period 0.1 give "7 0.500000 1 2.000000 0.100000".
        shakes.push_back(std::to_string(id) + " " + std::to_string(strength) + " " + std::to_string(mode) + " " +
                         std::to_string(duration) + " " + std::to_string(period));
    }
    bool FindActorModel(int32_t id, S_EFFECT_ATTACH_TARGET& out) override
    {
        const auto it = models.find(id);
        if (it == models.end())
            return false;
        out = it->second.target;
        // nLoaded decides here, whatever bReady the stored target has. To make a model unready for
        // attachments, clear nLoaded.
        out.bReady = it->second.nLoaded != 0;
        return true;
    }
    bool FindEffectModel(int32_t, S_EFFECT_ATTACH_TARGET&) override { return false; }

    S_EFFECT_ACTOR& AddActor(int32_t id, int32_t kind, int32_t modelType = 0, int32_t sex = 1)
    {
        // Adding an id twice reuses its record. References into a std::map stay valid when other
        // ids are added, so a test may hold on to them.
        S_EFFECT_ACTOR& a = actors[id];
        a.nId = id;
        a.nKind = kind;
        a.nSexCode = sex;
        a.nHasModel = 1;
        a.nModelType = modelType;
        return a;
    }
    S_EFFECT_ACTOR_MODEL& AddModel(int32_t id, int32_t modelType = 0)
    {
        S_EFFECT_ACTOR_MODEL& m = models[id];
        // The source is a member of this object, so the fake must outlive every instance attached
        // to one of its models.
        m.target.pSource = &source;
        m.target.nBoneCount = 60;
        m.target.nActorId = id;
        m.target.bReady = true;
        m.nLoaded = 1;
        m.nInView = 1;
        m.nLeftHandShown = 1;
        m.nRightHandShown = 1;
        m.nModelType = modelType;
        m.vPosition = {100.0f, 20.0f, 300.0f, 1.0f};
        m.vReferencePoint = {100.0f, 170.0f, 300.0f, 1.0f};
        // The same heights as in the position and the reference point above, which makes a model
        // 150 units tall standing at 20. Change them together.
        m.fMinY = 20.0f;
        m.fMaxY = 170.0f;
        return m;
    }

    int32_t nOwn = kFakeOwnPlayer;
    std::map<int32_t, S_EFFECT_ACTOR> actors;
    std::map<int32_t, S_EFFECT_ACTOR_MODEL> models;
    std::map<std::pair<int32_t, int32_t>, S_MATRIX44> bones;
    std::vector<std::string> shakes;
    CBones source;
};

} // namespace effect_test
