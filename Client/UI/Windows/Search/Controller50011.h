#pragma once
// The search controller (7, 0x50011): keeps the combo box of its first binding unavailable on
// maps of classes 4 and 5, and makes the search form store its controls into the search settings
// when the own player is placed, after a location fetch step, and when the user resets the form
// (which first clears the game's three search values). Its notifies act only when forced.
#include "Client/UI/UIController.h"

#include <cstdint>

class CUIElement;

class CController50011 : public CUIController {
public:
    static constexpr int32_t kControllerId = 0x50011;
    static constexpr uint32_t kMapTable = 0x6B09FF94u;

    enum : int32_t {
        CMD_PLAYER_PLACED = 0x60002,
        CMD_FETCH_STEP = 0x60003,
    };
    enum : int32_t {
        B_COMBO = 0x00,
        B_STORE = 0x01,
        B_OPEN_AND_STORE = 0x02,
    };

    static constexpr int32_t Binding(int32_t n) { return MakeBindingId(kControllerId, n); }

    CController50011();

    void SubscribeEvents() override;
    int OnCommand(const S_TASK_MESSAGE& msg) override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;

    // The class of the current map: column 0 of its row in the map table; -1 without one.
    static int32_t GetCurrentMapClass();

private:
    void Fill(CUIElement& control, int32_t n);
};

CUIController* MakeController50011(int32_t controllerId);
