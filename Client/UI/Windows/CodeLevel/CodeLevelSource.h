#pragma once
// What the code-level, equipment-value and category-list controllers read of the game: the own
// player's codes (the current and the first-group code, each code's value byte, progress counter
// and availability) and its 25 counters, the equipped items' current and maximum values, and the
// inventory's last changed slot. The program installs the one over its game state at game set-up; the fallback
// answers "no player, nothing equipped". Tests install their own.
#include <cstdint>

class ICodeLevelSource {
public:
    virtual ~ICodeLevelSource() = default;

    virtual bool HasPlayer() = 0;
    virtual int32_t GetCurrentCode() = 0;
    virtual int32_t GetFirstGroupCode() = 0;
    // The code's value byte (codes 1-6, 51-57, 101-105; 0 for others).
    virtual int32_t GetCodeValue(int32_t code) = 0;
    virtual int32_t GetCodeProgress(int32_t code) = 0;
    // Codes 51-57 and 101-105: whether the availability byte is non-zero.
    virtual bool IsCodeAvailable(int32_t code) = 0;
    // Equipment slot 0..10: false when it holds nothing, else its item's two values.
    virtual bool GetEquipmentValues(int32_t slot, int32_t& current, int32_t& maximum) = 0;
    virtual int32_t GetChangedInventorySlot() = 0;
    // The own player's one-byte counter n (1..25); 0 outside 1..25 or without a player.
    virtual int32_t GetCounter(int32_t /*n*/) { return 0; }
};

// Never null: the fallback when nothing is installed.
ICodeLevelSource& GetCodeLevelSource();
// Installs the source (null puts the fallback back); returns the previous one.
ICodeLevelSource* SetCodeLevelSource(ICodeLevelSource* source);
