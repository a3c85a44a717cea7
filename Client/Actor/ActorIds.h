#pragma once
// Actor ids, kinds and the factory: the 32-bit id the server assigns alone decides an actor's
// class and kind, and the kind casts reach a subclass by the stored kind only.
#include <cstdint>

class CActor;
class CActorKind16;
class CActiveActor;
class CMobileActor;
class CCharacter;
class CPlayerCharacter;
class CLocalPlayer;
class CCharacterKind3;
class CObjectActor;
class CActorKind4;
class CActorKind12;
class CActorKind13_15;

// Character ids: not negative, or (id & 0xB0000000) == 0x80000000.
bool IsCharacterId(int32_t id);
// The id class, (id >> 23) & 0x17F with a logical shift: id bit 31 and bits 29 to 23.
inline uint32_t GetActorIdClass(uint32_t id)
{
    return (id >> 23) & 0x17Fu;
}
// Ids of the classes 324 to 326 (actor kinds 13 to 15).
bool IsActorKind13_15Id(int32_t id);

// A new actor of the class the id selects (the own player's id, from the installed actor world,
// makes the local player); null when the id selects none or memory is exhausted. The caller
// owns it.
CActor* CreateActorForId(uint32_t id);

CLocalPlayer* AsLocalPlayer(CActor* actor);
CPlayerCharacter* AsPlayerCharacter(CActor* actor);
CCharacterKind3* AsCharacterKind3(CActor* actor);
CActorKind4* AsActorKind4(CActor* actor);
CActorKind12* AsActorKind12(CActor* actor);
CActorKind13_15* AsActorKind13_15(CActor* actor);
CObjectActor* AsObjectActor(CActor* actor);
// AsCharacter, AsActorKinds1To17 and AsActorKindsExcept5_8_11_12 are inline in
// Client/Actor/ActorClasses.h: every received movement and skill record asks them.
