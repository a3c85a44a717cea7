#pragma once
// The macro controller (7, 0x5000D): keeps the user's 100 text macros and the macro bar's slot
// table (10 pages of 10 slots), and plays a started macro one line per step into the chat panel,
// as if the user had typed each line. Binding ids are 0xB0000 | n. Macros live only as long as
// the program: nothing is written to a file.
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/UIController.h"

#include <cstdint>

struct S_MACRO {
    static constexpr int kNameUnits = 9;     // 8 characters and the terminator
    static constexpr int kLineUnits = 129;   // 128 characters and the terminator
    static constexpr int kLines = 5;

    wchar_t szName[kNameUnits];
    wchar_t aszLines[kLines][kLineUnits];
    int32_t nIcon;   // the slot shows UI image nIcon + 1158
};

class CMacroController : public CUIController {
public:
    static constexpr int32_t kControllerId = kTaskMacroController.nId;
    static constexpr int kMacroCount = 100;
    static constexpr int kPages = 10;
    static constexpr int kSlotsPerPage = 10;
    static constexpr int kSlotCount = kPages * kSlotsPerPage;
    static constexpr int32_t kEmptySlot = -1;
    static constexpr int32_t kIdleLine = 6;
    static constexpr int32_t kLongestWaitMs = 60000;

    enum ECommand : int32_t {
        CMD_WAIT = 0x60002,           // slash command "wait": w0 seconds
        CMD_USE_MACRO = 0x60003,      // slash command "usemacro": w0 = macro number 1..100
        CMD_USE_SLOT = 0x60004,       // slash command "usemacroslot": w0 = slot 1..10
        CMD_SET_PAGE = 0x60005,       // slash command "macroset": w0 = page 1..10
        CMD_RUN_SLOT = 0x60006,       // w1 = slot 0..9
        CMD_CLEAR_SLOT = 0x60007,     // w1 = slot 0..9
        CMD_PUT_IN_FREE = 0x60008,    // w1 = macro index 0..99
    };

    CMacroController();

    void UpdateState() override;
    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override {}
    void Activate() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;

    static constexpr int32_t Binding(int32_t n) { return MakeBindingId(kControllerId, n); }

    // The macro store: record i is macro number i + 1. Null outside 0..99.
    static S_MACRO* GetMacro(int index);
    // Stores a macro's name (cut to 8 characters), lines (each cut to 128) and icon.
    static void SetMacro(int index, const wchar_t* name, const wchar_t* const* lines, int lineCount, int32_t icon);
    // The page remembered across activations (0 until the page buttons change it).
    static uint8_t GetSavedPage();
    static void SetSavedPage(uint8_t page);

    // The slot's macro index on the current page (-1 empty or outside 0..9).
    int32_t GetSlot(int slot) const;
    int32_t GetSlotAt(int entry) const { return entry >= 0 && entry < kSlotCount ? m_anSlots[entry] : kEmptySlot; }
    int32_t GetPage() const { return m_nPage; }
    int32_t GetRunningMacro() const { return m_nRunningMacro; }
    int32_t GetRunningLine() const { return m_nRunningLine; }
    int32_t GetWaitMs() const { return m_nWaitMs; }

    void StartMacro(int32_t number);
    void RunSlot(int32_t slot);
    void ClearSlot(int32_t slot);
    void PutInFirstFree(int32_t macroIndex);
    void ChangePage(int step);

    // Entries of the macro bar and the macro window.
    void SaveMacro(const S_BINDING_ENTRY& entry);
    void DropOnSlot(const S_BINDING_ENTRY& entry);
    void HoverBarSlot(const S_BINDING_ENTRY& entry);
    void HoverListEntry(const S_BINDING_ENTRY& entry);

    static constexpr int32_t kListDragKind = 18;   // a macro from the macro list (value: macro index)
    static constexpr int32_t kBarDragKind = 19;    // a slot of the bar (value: slot 0..9)

private:
    void PlayLine(int32_t macroIndex, int32_t line);
    // "Macro <name> ..." with the name, or with the number when the macro has no name.
    static void ShowMacroMessage(int32_t macroIndex, int namedText, int numberedText);

    int32_t m_anSlots[kSlotCount];
    int32_t m_nRunningMacro = 0;
    int32_t m_nRunningLine = kIdleLine;
    int32_t m_nWaitMs = 0;
    uint32_t m_nLastLineMs = 0;
    int32_t m_nPage = 1;
};

// The factory the application registers with the controller hub.
CUIController* MakeMacroController(int32_t controllerId);
