#pragma once
// What the raid operations of the party manager need from outside the game state: the system
// information lines of a move (the texts live with the user interface) and the item of inventory
// slot 0 that a group leader's skill uses. The program installs the real services at game set-up;
// without them no line is shown and slot 0 counts as empty.
#include <cstdint>

class IRaidServices {
public:
    virtual ~IRaidServices() = default;
    // Shows text textId of text table 3 as a system information line, formatted with the name
    // (null: the group number alone) and the group number (1..5).
    virtual void ShowGroupText(int32_t /*textId*/, const wchar_t* /*name*/, int32_t /*groupNumber*/) {}
    // Whether inventory slot 0 holds an item; ready receives that item's ready value.
    virtual bool GetLeaderItem(int32_t& ready) const
    {
        ready = 0;
        return false;
    }
};

IRaidServices& GetRaidServices();
// Installs the services (null: the fallback); returns the ones installed before.
IRaidServices* SetRaidServices(IRaidServices* services);
