#pragma once
// The raid mission controller (7, 0x5001D): follows the raid's mission application (the state
// texts, the applied mission's name, numbers and side image, the raid head) and, while a match of
// mode 3 runs, its sides, counters and remaining time; at the end of such a match it fills the
// result page of up to 20 named rows, the total and the grade. Only a raid leader may apply.
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/RaidMission/MissionResultSource.h"

#include <cstdint>
#include <memory>

class CCategory38Window;
class CLinkListWindow;
class CUIElement;
class CUIListView;

class CController5001D : public CUIController {
public:
    static constexpr int32_t kControllerId = 0x5001D;

    enum : int32_t {
        REPLY_CANCEL = 0x60002,
        REPLY_3 = 0x60003,
        REPLY_APPLY = 0x60004,
        REPLY_STATUS = 0x60005,
        REPLY_CHOICE = 0x60006,
        CMD_STATE = 0x60007,
        CMD_REGISTERED = 0x60008,
        CMD_NOTICE5 = 0x60009,
        CMD_CANCELLED = 0x6000A,
        CMD_COUNT = 0x6000B,
        CMD_MISSIONS = 0x6000C,
        CMD_MATCH_RECORD = 0x6000D,
        CMD_MATCH_PHASE = 0x6000E,
        CMD_MATCH_TIME = 0x6000F,
        CMD_MATCH_PAIR = 0x60010,
        CMD_SCORES_ADDED = 0x60011,
        CMD_SCORE_CHANGED = 0x60012,
        CMD_RESULT = 0x60013,
        CMD_VALUES = 0x60014,
    };

    static constexpr int32_t Binding(int32_t n) { return MakeBindingId(kControllerId, n); }

    CController5001D();

    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    void Activate() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;
    void UpdateState() override;
    void OnDestroy() override;

    // Notifies the summary bindings (state, mission, numbers, side image, raid head, buttons).
    void RefreshSummary();
    // Asks the server for the application's state (request 0x8808).
    void RequestStatus();
    // Fills the result page from the last result block.
    void RefreshResult();

    uint16_t GetSelectedMission() const { return m_nSelectedMission; }
    uint16_t GetDefaultMission() const { return m_nDefaultMission; }
    CMissionResultSource* GetResultSource() const { return m_pResult.get(); }
    int32_t GetTotal() const { return m_nTotal; }
    int32_t GetGrade() const { return m_nGrade; }

private:
    void NotifyAll(std::initializer_list<int32_t> ns);
    void SendRequest(int32_t requestId, int32_t reply, int32_t value);
    void ShowResultError(int32_t result);
    // The control an entry names by (class code, id) on the task tree; null when there is none.
    static CUIElement* NamedPanel(const S_BINDING_ENTRY& entry);
    // The list view of a mission list panel (null without one), and the mission id of its selected
    // row in its mission rows, -1 outside them.
    static CUIListView* PanelListView(CUIElement& panel);
    static int32_t SelectedMissionOf(CUIElement& panel);
    // Entry 0x1B0007: a raid leader without an application applies for the selected mission.
    void Apply(const S_BINDING_ENTRY& entry);
    // Entry 0x1B0002: the named panel's choice goes out as request 0x8803.
    void SendChoice(const S_BINDING_ENTRY& entry);
    // Entries 0x1B0006 and 0x1B000C: the selected mission id follows the named panel.
    void SelectMission(const S_BINDING_ENTRY& entry);
    // Entry 0x1B0005: the chat window addresses the selected mission list entry's name.
    void AddressMissionInChat(const S_BINDING_ENTRY& entry);
    void Fill(CUIElement& control, int32_t n);
    void FillTime(CUIElement& control);
    // Bindings 0x22/0x26 and 0x24/0x27: a shown window is hidden, a hidden one filled and shown;
    // with fillOnly it is filled and keeps its visibility.
    void ToggleOrFill(CLinkListWindow& window, bool fillOnly);
    void ToggleOrFill(CCategory38Window& window, bool fillOnly);
    // The result rows, within 0..20.
    int32_t ResultRows() const;

    uint16_t m_nSelectedMission = 0;
    uint16_t m_nDefaultMission = 0;
    int32_t m_nAction = 0;
    int32_t m_nShowAll = 0;
    int32_t m_nListReset = 1;
    int32_t m_nTotal = 0;
    int32_t m_nGrade = 0;
    std::unique_ptr<CMissionResultSource> m_pResult;
};

CUIController* MakeController5001D(int32_t controllerId);
// The controller in the hub's table, null when another class answers for 0x5001D.
CController5001D* FindController5001D();
