#pragma once
// The actor class tree. Each class is reached through the factory and the kind casts of
// Client/Actor/ActorIds.h; what the classes add beyond the base actor grows with the features
// that use it.
#include "Client/Actor/Actor.h"

// An actor without conditions or movement.
class CActorKind16 : public CActor {
public:
    explicit CActorKind16(int32_t id) : CActor(16, id) {}
};

// Actors with conditions and event schedules of their own.
class CActiveActor : public CActor {
public:
    using CActor::CActor;
    // Runs the motion commands the actor's schedules still hold (none are kept yet).
    virtual void FireAllMotionCommands() {}
};

// Actors with a movement state.
class CMobileActor : public CActiveActor {
public:
    using CActiveActor::CActiveActor;

    uint8_t m_nGroundLayer = 8;   // the collision piece under the actor
};

// Characters keep their state interface on the character state word.
class CCharacter : public CMobileActor, private IActorState {
public:
    CCharacter(int32_t kind, int32_t id);

    uint32_t m_nStateWord = 0;
    // The effective sex code and height percentage that the appearance sets.
    int32_t m_nSexCode = 1;
    int32_t m_nHeightPercent = 100;

private:
    int32_t IsDead() const override { return (m_nStateWord & 0x300u) == 0x100u; }
    int32_t GetAuxState() const override { return (m_nStateWord >> 24) & 1u; }
    int32_t CanAct() const override { return !IsDead() && (m_nStateWord & 0x7B0000u) == 0; }
    int32_t CanMove() const override { return !IsDead() && (m_nStateWord & 0x207B0000u) == 0; }
};

class CPlayerCharacter : public CCharacter {
public:
    explicit CPlayerCharacter(int32_t id) : CPlayerCharacter(2, id) {}
    // Party and raid members stay known when they leave.
    void Leave(int32_t& deleteIt) override;

    int32_t GetPartyMembership() const { return m_nPartyMembership; }
    virtual void SetPartyMembership(int32_t mark) { m_nPartyMembership = mark; }

protected:
    CPlayerCharacter(int32_t kind, int32_t id);

private:
    int32_t m_nPartyMembership = 0;   // 0 none, 1 own raid, 2 own party
};

// The own player: never asks for its own details.
class CLocalPlayer : public CPlayerCharacter {
public:
    explicit CLocalPlayer(int32_t id);
};

class CCharacterKind3 : public CCharacter {
public:
    explicit CCharacterKind3(int32_t id) : CCharacter(3, id) {}
};

// Object actors keep their state interface on the object state.
class CObjectActor : public CMobileActor, private IActorState {
public:
    CObjectActor(int32_t kind, int32_t id);

    int32_t m_nObjectState = 0;
    int32_t m_nObjectStateWord = 0;

private:
    int32_t IsDead() const override { return m_nObjectState == 8; }
    int32_t GetAuxState() const override { return m_nObjectStateWord; }
    int32_t CanAct() const override { return !IsDead(); }
    int32_t CanMove() const override { return !IsDead(); }
};

class CActorKind9_10 : public CObjectActor {
public:
    using CObjectActor::CObjectActor;
};

class CActorKind6 : public CActorKind9_10 {
public:
    explicit CActorKind6(int32_t id) : CActorKind6(6, id, true) {}

protected:
    // The derived kinds leave out the two interaction flags.
    CActorKind6(int32_t kind, int32_t id, bool interactive);

public:
    int32_t m_nInteraction1 = 0;
    int32_t m_nInteraction2 = 0;
};

class CActorKind11_17 : public CActorKind6 {
public:
    CActorKind11_17(int32_t kind, int32_t id) : CActorKind6(kind, id, false) {}
};

class CActorKind5 : public CActorKind11_17 {
public:
    explicit CActorKind5(int32_t id) : CActorKind11_17(5, id) {}
};

class CActorKind8_18 : public CActorKind11_17 {
public:
    // Kind 8 sets one extra flag; kind 18 does not.
    CActorKind8_18(int32_t kind, int32_t id) : CActorKind11_17(kind, id), m_nExtraFlag(kind == 8 ? 1 : 0) {}
    int32_t m_nExtraFlag;
};

class CActorKind12 : public CActorKind11_17 {
public:
    explicit CActorKind12(int32_t id) : CActorKind11_17(12, id) {}
};

class CActorKind7 : public CActorKind9_10 {
public:
    explicit CActorKind7(int32_t id) : CActorKind9_10(7, id) {}
};

class CActorKind4 : public CActorKind9_10 {
public:
    explicit CActorKind4(int32_t id) : CActorKind9_10(4, id) {}
};

class CActorKind13_15 : public CObjectActor {
public:
    CActorKind13_15(int32_t kind, int32_t id);
};
