#pragma once
// What the actors need of the game around them: the own player's id, the detail requests sent
// for them and filed with the pending requests, and the projection of the current camera. The
// game state implements it and the game set-up installs it; tests install their own. With
// nothing installed the own player id is 0, no request is sent and there is no camera.
#include <cstdint>
#include <vector>

#include "Client/Base/VectorMath.h"

class CActor;
class CSkillRecord;
struct S_TARGET;
struct S_TASK_MESSAGE;

class IActorWorld {
public:
    virtual ~IActorWorld() = default;

    virtual uint32_t OwnPlayerId() const { return 0; }
    // Sends the object-detail (objectRequest) or the character-detail request for (id, mask) and
    // answers its serial; a serial with bit 15 set means nothing was sent.
    virtual uint16_t SendDetailRequest(bool /*objectRequest*/, uint32_t /*id*/, uint32_t /*mask*/) { return 0xFFFF; }
    // Sends an actor's position query, relative (query 26) or absolute (48), or the query of the
    // path it walks (128), and answers its serial; bit 15 set means nothing was sent.
    virtual uint16_t SendPositionQuery(uint8_t /*query*/, uint32_t /*id*/) { return 0xFFFF; }
    // Files a sent request's serial with the actor id so that its reply finds the actor.
    virtual void FileDetailRequest(uint16_t /*serial*/, uint32_t /*id*/) {}
    // The camera depth of a world position (the first component of the normalised position
    // times the current camera's view-projection); false while no camera exists.
    virtual bool ProjectCameraDepth(const S_VECTOR4& /*position*/, float& /*depth*/) const { return false; }
    // The actor id of a 16-bit actor index of the game state's index table; 0 when unknown.
    virtual uint32_t GetActorIdFromIndex(uint32_t /*index*/) const { return 0; }
    // The actor of an id in the game state's map; null when unknown.
    virtual CActor* FindWorldActor(int32_t /*id*/) const { return nullptr; }
    // The actors active in the world, nearest first; null when there is no world.
    virtual const std::vector<CActor*>* GetWorldActiveActors() const { return nullptr; }
    // The same actors by camera depth, nearest first; null when there is no world.
    virtual const std::vector<CActor*>* GetWorldDepthSortedActors() { return nullptr; }
    // Whether the own skill book knows a skill; false without one.
    virtual bool KnowsSkill(int32_t /*skillId*/) const { return false; }
    // The own skill book's record of a skill; null without one.
    virtual const CSkillRecord* FindSkill(int32_t /*skillId*/) const { return nullptr; }
    // The same record for the own player's countdowns to change; null without one.
    virtual CSkillRecord* FindOwnSkill(int32_t /*skillId*/) { return nullptr; }
    // Fills the combat notice of a type for the notice window from a record of five words;
    // false (nothing filled) without a notice window or for an unknown type.
    virtual bool BuildCombatNotice(S_TASK_MESSAGE& /*out*/, int32_t /*type*/, const int32_t* /*record*/) const
    {
        return false;
    }
    // The id held by the current target (which 0) or the second target (which 1); 0 for none.
    virtual int32_t GetTargetId(int /*which*/) const { return 0; }
    // The target selector's mode (0 none, 1 any, 2 friendly players, 3 hostile characters).
    virtual int32_t GetTargetSelectorMode() const { return 0; }
    // The current target (which 0) or the second target (which 1); null without a game state.
    virtual const S_TARGET* GetTargetRecord(int /*which*/) const { return nullptr; }
    virtual S_TARGET* EditTargetRecord(int /*which*/) { return nullptr; }
    // Clears the current target as the target selector does.
    virtual void ClearTarget() {}
    // The point of the target selector's pending ground action; false while none is pending.
    virtual bool GetPendingGroundPoint(S_VECTOR4& /*point*/) const { return false; }
    // The own location code (map number in bits 20 and up); 0 before world entry.
    virtual uint32_t OwnLocation() const { return 0; }
    // Whether the fourth recorded run of the benchmark is being replayed.
    virtual bool IsFourthReplayRun() const { return false; }
    // The first word of the category-33 state.
    virtual int32_t GetCategory33Word() const { return 0; }
    // The category-30 manager's phase, kind and flag words (object cursors and menus, display
    // values, player cursors), and the object it follows.
    virtual int32_t GetCategory30Phase() const { return 0; }
    virtual int32_t GetCategory30Kind() const { return 0; }
    virtual int32_t GetCategory30Flag() const { return 0; }
    virtual void SetCategory30ObjectId(int32_t /*id*/) {}
    // Puts an actor on the game state's active lists (nothing without a world).
    virtual void AddWorldActiveActor(CActor* /*actor*/) {}
    // Asks again for the details of an actor (created when unknown); nothing without a world.
    virtual void RefreshWorldActor(uint32_t /*id*/) {}
    // Replaces an actor's server position by the replay's fixed one for that actor while a
    // recorded stream plays; false (position unchanged) for every other actor or time.
    virtual bool AdjustReplayActorPosition(uint32_t /*id*/, int32_t /*position*/[3]) const { return false; }
    // Corrects the destination (x, y, z) and heading that a movement record gave an actor, for
    // the three actors the benchmark's fourth run sends to fixed places; false (unchanged) for
    // every other actor or run.
    virtual bool AdjustLastRunActorTarget(uint32_t /*id*/, int32_t /*destination*/[3], int8_t& /*heading*/) const
    {
        return false;
    }
    // The actors whose positions the client refreshes while they are outside the area listing:
    // every raid place in a raid, every party member in a party. Writes at most capacity ids
    // and answers how many; 0 outside a party.
    virtual int32_t GetPartyMemberIds(int32_t* /*ids*/, int32_t /*capacity*/) const { return 0; }
    // The party manager's mode (0 no group, 1 party, 2 raid) and whether the own player leads
    // its party (in a raid: its raid party).
    virtual int32_t GetPartyMode() const { return 0; }
    virtual bool IsOwnPlayerGroupLeader() const { return false; }
    // Whether a character of the id stands in a place of the raid grid; false outside a raid.
    virtual bool IsInRaidGrid(int32_t /*id*/) const { return false; }
    // Whether the own inventory shows its slot-0 item (the flag of the own equipment list; set
    // as the inventory starts, so true without a game state).
    virtual bool IsOwnSlot0Shown() const { return true; }
    // How many of an item the own inventory holds; 0 without a game state.
    virtual int32_t CountOwnItem(int32_t /*itemId*/) const { return 0; }
    // The own inventory's pending item use (the skill of the item last used on a target),
    // cleared when it equals value; 0 without a game state.
    virtual int32_t TakeOwnPendingUse(int32_t /*value*/) { return 0; }
    // The party manager's counted slots and the character of a party slot (null when empty).
    virtual int32_t CountPartyMembers() const { return 0; }
    virtual CActor* GetPartyMemberActor(int32_t /*slot*/) const { return nullptr; }
    // The match area while it is open (the category-30 session in state 1): the area kind of its
    // place (column 7 of the place table's row; 0 without a row) and the area's width and depth.
    // False while no area is open.
    virtual bool GetOpenMatchArea(int32_t& /*areaKind*/, float& /*width*/, float& /*depth*/) const { return false; }
    // Closes the match area (the category-30 session back to its start); nothing without a world.
    virtual void ResetMatchArea() {}
    // An object's state effect started (running) or stopped: when the object is the match
    // session's subject, the session shows it (state 2) while it runs and goes back to 0 after.
    virtual void OnStateEffect(int32_t /*actorId*/, bool /*running*/) {}
    // Ends the item offer held from the source (its entries cleared); false when the offer held
    // is from another source or there is none.
    virtual bool EndOfferFrom(uint32_t /*sourceId*/) { return false; }
    // The id of the match's listed actor nearest to the point; 0 when none is found.
    virtual int32_t FindNearestListedActor(const S_VECTOR4& /*point*/) const { return 0; }
    // Rebuilds the clan-name cache from the known characters.
    virtual void RebuildClanNameCache() {}
    // The own clan's room check for one more member: 1 when there is room, else the text id of
    // the refusal (no clan, or the member list full); 0 without a game state.
    virtual int32_t CheckClanListRoom() const { return 0; }
    // Lowers the skill-delay countdowns of the members of the own group by dt, chosen by the own
    // party membership (1 raid, 2 party); false when there is no group to tick.
    virtual bool TickGroupSkillDelays(int32_t /*membership*/, float /*dt*/) { return false; }
};

// The installed world; never null (the default above when none is installed).
IActorWorld& GetActorWorld();
// Installs the world (null restores the default); returns the previous one (null for the default).
IActorWorld* SetActorWorld(IActorWorld* pWorld);
