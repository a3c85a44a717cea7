#pragma once
// What the target action controller reads and asks of the game: the main target's kind key when
// it is an actor of kind 12, the skill book and the own player's seven kind bytes, and the timed
// category-37 state that the action runs on, and the own bag's item counts that the recipe
// window checks materials against. The program installs its source at game set-up; the default
// has no target, no skill book, no player, an empty bag and an idle state.
#include <cstdint>

class CSkillBook;

class ITargetActionSource {
public:
    virtual ~ITargetActionSource() = default;

    // False unless the main target is an actor of kind 12.
    virtual bool GetTargetKindKey(int32_t& /*key*/) { return false; }
    virtual const CSkillBook* GetSkillBook() { return nullptr; }
    // The own player's kind byte 0..6; false without a player.
    virtual bool GetKindByte(int32_t /*index*/, uint8_t& /*value*/) { return false; }

    // The category-37 state: a started action's value (also its running word), the action state
    // word the server last set, and the running word.
    virtual void SetActionValue(int32_t /*value*/) {}
    virtual int32_t GetActionState() { return 0; }
    virtual int32_t GetRunningWord() { return 0; }
    // The running action's gauge: its total, its progress and its count.
    virtual int32_t GetProgressTotal() { return 0; }
    virtual float GetProgress() { return 0.0f; }
    virtual int32_t GetProgressCount() { return 0; }

    // How many of the item the own bag holds (0 without a bag).
    virtual int32_t CountItem(int32_t /*itemId*/) { return 0; }
};

// The source in force; never null.
ITargetActionSource& GetTargetActionSource();
// Installs the source (null restores the default); returns the previous one.
ITargetActionSource* SetTargetActionSource(ITargetActionSource* pSource);
