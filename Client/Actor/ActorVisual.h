#pragma once
// The visual holders: the small objects through which an actor makes, keeps and drops its
// visual side. A character's model and a kind 13 to 15 object's model live in the actor task and
// are made and removed by task messages to it; the other object actors are drawn as placed map
// objects, one per element of their geometry entry, with a collision shape in the map
// collision. The holder never owns a model: its pointer only caches the actor task's lookup.
#include <cstdint>

class CActor;
class CActorModel;
class CObjectActor;

class IActorVisual {
public:
    virtual int32_t Create(CActor& actor) = 0;
    // Callers ignore the result.
    virtual int32_t Release(CActor& actor, int32_t fade) = 0;
    virtual int32_t StartStateEffect(CActor& actor, uint16_t codeA, uint16_t codeB) = 0;
    virtual int32_t StopStateEffect(CActor& actor) = 0;
    virtual int32_t SetOpacity(CActor& actor, int32_t percent) = 0;
    virtual bool HasModel() const = 0;
    virtual void ClearModel() = 0;

    // The cached model (null for holders of placed objects).
    virtual CActorModel* GetModel() const { return nullptr; }
    // Releases without fading and creates again.
    void Refresh(CActor& actor)
    {
        Release(actor, 0);
        Create(actor);
    }

protected:
    ~IActorVisual() = default;
};

// The opacity an actor's visual side starts with: 100, or 30 (hostile) / 50 when its state
// interface reports the auxiliary state.
int32_t GetCreationOpacity(const CActor& actor);
// Sends a kind-3 command to the actor task (4, 4) at once; its answer.
int SendActorTaskCommand(int32_t subId, int32_t w0, int32_t w1 = 0, int32_t w2 = 0, int32_t w3 = 0, int32_t w4 = 0,
                         int32_t w5 = 0);
// Posts the effect commands of the conditions lying on an actor (the scene-event task's, which
// lies above the actors); the game set-up installs it, and without one nothing is posted.
using PFN_CONDITION_EFFECTS = void (*)(int32_t actorId);
void SetConditionEffectPoster(PFN_CONDITION_EFFECTS post);
// Sends an effect command (4, 5) at once; its answer.
int SendEffectCommand(int32_t subId, intptr_t w0, intptr_t w1 = 0, intptr_t w2 = 0, intptr_t w3 = 0);

class CCharacterVisual final : public IActorVisual {
public:
    int32_t Create(CActor& actor) override;
    int32_t Release(CActor& actor, int32_t fade) override;
    int32_t StartStateEffect(CActor&, uint16_t, uint16_t) override { return 0; }
    int32_t StopStateEffect(CActor&) override { return 1; }
    int32_t SetOpacity(CActor& actor, int32_t percent) override;
    bool HasModel() const override { return m_pModel != nullptr; }
    void ClearModel() override { m_pModel = nullptr; }
    CActorModel* GetModel() const override { return m_pModel; }

private:
    CActorModel* m_pModel = nullptr;
};

class CObjectVisual : public IActorVisual {
public:
    int32_t Create(CActor& actor) override;
    // Always fades the placed objects out, whatever fade says.
    int32_t Release(CActor& actor, int32_t fade) override;
    int32_t StartStateEffect(CActor& actor, uint16_t codeA, uint16_t codeB) override;
    int32_t StopStateEffect(CActor& actor) override;
    int32_t SetOpacity(CActor& actor, int32_t percent) override;
    bool HasModel() const override { return m_nCreated != 0; }
    void ClearModel() override { m_nCreated = 0; }
    // Run whenever the object state changes.
    virtual int32_t ApplyState(CActor& actor, CObjectActor& object);
    virtual int32_t ApplyVariant(CActor& actor, CObjectActor& object);

    // Registers the current state's shape once; 1 when it was registered now.
    static int32_t RegisterCollision(CObjectActor& object);

private:
    void ReleaseParts(CObjectActor& object, size_t from);

    int32_t m_nCreated = 0;
};

class CActorKind13_15Visual final : public CObjectVisual {
public:
    int32_t Create(CActor& actor) override;
    int32_t Release(CActor& actor, int32_t fade) override;
    int32_t SetOpacity(CActor& actor, int32_t percent) override;
    bool HasModel() const override { return m_pModel != nullptr; }
    void ClearModel() override { m_pModel = nullptr; }
    CActorModel* GetModel() const override { return m_pModel; }
    int32_t ApplyState(CActor& actor, CObjectActor& object) override;
    int32_t ApplyVariant(CActor& actor, CObjectActor& object) override;

private:
    CActorModel* m_pModel = nullptr;
};

// The state slot of an object state: max(state - 1, 1).
int32_t GetObjectStateSlot(int32_t state);
// The collision shape of a state from the shape table T[0..7]: T[1] up to state 2, T[s - 1]
// for 3..8, none beyond.
int32_t GetObjectStateShape(const int32_t table[8], int32_t state);
