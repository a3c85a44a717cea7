#pragma once
// The controller 0x50015: the frames of the main and the second target (name, kind icon, level,
// gauges) and the inspection window of another player, refreshed through its binding ids
// 0x130000 | n; the inspection request, the "spot" request, and target clicks handed to the
// skill-slot controller's pending pick.
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Target/TargetSource.h"

#include <cstddef>
#include <cstdint>

class CTargetController : public CUIController {
public:
    static constexpr int32_t kId = kTaskTargetInfoController.nId;

    enum : int32_t {
        CMD_TARGET_CHOSEN = 0x60002,
        CMD_TARGET_CLEARED = 0x60003,
        CMD_SECOND_CHOSEN = 0x60004,
        CMD_SECOND_CLEARED = 0x60005,
        CMD_INSPECTION_ARRIVED = 0x60006,
        CMD_INSPECTION_FAILED = 0x60007,
        CMD_TARGET_SPOT = 0x60008,
        CMD_INSPECT_TARGET = 0x60009,
        CMD_SPOT_REPLY = 0x6000A,
    };
    enum : int32_t {
        REQUEST_SPOT = 0x3C19,
        REQUEST_INSPECT = 0xC1E,
    };
    // The HUD panel command that names the main target.
    static constexpr int32_t kHudTargetCommand = 0x5004A;

    CTargetController();
    ~CTargetController() override = default;

    void UpdateState() override;
    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    void Activate() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;

    // A nonzero id is selected as the target.
    void SelectTarget(int32_t actorId);
    // The main target's id when it is a character (kinds 1..3), else 0.
    int32_t GetTargetCharacterId() const;
    bool HasMainTarget() const { return m_bMain; }
    bool HasSecondTarget() const { return m_bSecond; }
    bool HasInspectedPlayer() const { return m_nInspectedId != 0; }

    static uint32_t GetNameColour(int32_t index);
    // The kind icon's image id of an actor; 0 clears the icon.
    static int32_t GetKindIcon(const S_TARGET_ACTOR& actor);
    // Columns 0 and 1 of a row, at most seven characters each, joined into out (capacity at least
    // 2 * 7 + 1); always terminated.
    static void JoinInspectionTexts(wchar_t* out, size_t capacity, const wchar_t* first, const wchar_t* second);

private:
    void RefreshTargets();
    void HandleCommand(const S_TASK_MESSAGE& msg);
    void RefreshControl(int32_t n, CUIElement* control);
    void RefreshInspection(int32_t n, CUIElement* control);
    // Binding 0x130021 + index: one inspected equipment slot in the bindings' order.
    void FillInspectedSlot(CUIElement* control, int32_t index, bool has);
    bool FindInspected(S_INSPECTED_PLAYER& out) const;
    void NotifyInspection();
    void SendSpot();
    void Inspect();

    int32_t m_nFirstUpdateDone = 0;
    int32_t m_nTextIndex = 0;
    bool m_bMain = false;
    bool m_bSecond = false;
    S_TARGET_ACTOR m_Main;
    S_TARGET_ACTOR m_Second;
    int32_t m_nInspectedId = 0;
};

CUIController* MakeTargetController(int32_t controllerId);
