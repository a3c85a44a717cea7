#pragma once
// The skill-slot controller (7, 0x50013): the fifteen positions of the own character's current
// slot set (0-9 the skills that are used, 10-14 the passive ones), their use (at once, after
// walking into range or after a target pick), their arrangement by drag and drop, the running
// cast and its gauge, and the skill window's category and learned-skill lists. Game state comes
// through ISkillSlotControllerSource; requests go to the request router.
#include "Client/UI/UIController.h"

#include <cstdint>

class CSkillRecord;
class CUIPagedList;
struct S_SKILL_SLOT_ACTOR;

class CSkillSlotController : public CUIController {
public:
    static constexpr int32_t kControllerId = 0x50013;
    static constexpr int kPositionCount = 15;
    static constexpr int kMainCount = 10;
    static constexpr int kListCount = 4;
    static constexpr int kListCapacity = 200;

    // Per-position flags.
    static constexpr uint8_t kFlagChangePending = 0x01;
    static constexpr uint8_t kFlagApproach = 0x02;
    static constexpr uint8_t kFlagPreview = 0x04;
    static constexpr uint8_t kFlagPick = 0x08;
    static constexpr uint8_t kFlagCast = 0x10;
    static constexpr uint8_t kFlagUseSent = 0x20;

    // What a pending pick is for.
    static constexpr int32_t kPendingNone = 0;
    static constexpr int32_t kPendingSlot = 1;
    static constexpr int32_t kPendingBag = 3;

    CSkillSlotController();

    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    void Activate() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;
    void UpdateState() override;

    void CancelPendingAction();
    void OnTargetChosen(int32_t targetId);
    void OnApproachReached(int32_t targetId);
    void UseItemSkill(int32_t bagSlot, int32_t skillId, int32_t level);
    void BeginItemSkillTargeting(int32_t bagSlot, int32_t skillId, int32_t level);
    bool IsCastShown() const { return m_nCastSkill != 0; }
    void RequestStopCast();
    void RefreshSlotTotals();
    void RefreshCodeBindings();
    void OnBagChanged();
    void ShowPoints(CUIElement* control);

    // State the windows and tests read.
    int32_t IsWaiting() const { return m_nWaiting; }
    uint8_t GetSlotFlags(int position) const;
    int32_t GetPreviewIcon(int position) const;
    int32_t GetPendingKind() const { return m_nPendingKind; }
    int32_t GetPendingValue() const { return m_nPendingValue; }
    int32_t GetApproachPosition() const { return m_nApproachPosition; }
    int32_t GetApproachMode() const { return m_nApproachMode; }
    int32_t GetCastSkill() const { return m_nCastSkill; }
    int32_t GetTab() const { return m_nTab; }
    int32_t GetListCount(int list) const;
    int32_t GetListTotal(int list) const;
    uint32_t GetListEntry(int list, int index) const;
    void SetFilterA(int list, int32_t value);
    void SetFilterB(int list, int32_t value);
    // The learned-skill list rows (skill-book slot indexes), passive or active.
    int32_t BuildLearnedList(bool passive, int32_t* slots, int32_t capacity);

protected:
    // The drag the UI manager holds (kind 0: none) and its end; tests stand in for the manager.
    virtual void GetDrag(int32_t& kind, int32_t& value) const;
    virtual void EndDrag();

private:
    struct S_SKILL_REF {
        CSkillRecord* pRecord = nullptr;
        uint32_t nSkillId = 0;
        uint8_t nLevel = 0;
    };

    void Reset();
    void ResetLists();

    // Slots and uses (SkillSlotController.cpp).
    bool GetPositionSkill(int position, S_SKILL_REF& out) const;
    bool CanAct();
    void UseMain(int position, bool offcast);
    void UseOffcast(int position);
    void WalkIntoRange(int position, const S_SKILL_REF& skill, int32_t mode, int32_t targetId);
    void StartPick(int position, const S_SKILL_REF& skill, int32_t mode);
    bool LevelFlagError(const S_SKILL_REF& skill);
    void SendUse(int position, int32_t targetId);
    void SetFlagOn(int position, uint8_t flag, int first, int last);
    void ClearFlag(uint8_t flag, int first, int last);
    void NotifyPosition(int position);
    void NotifyPositions(int first, int last);
    void ShowCast(int32_t skillId, int32_t fromItem);
    void EndCast(bool fromEvent17, bool markUsable);
    void ShowErrorText(int textId, int kind);
    void ShowResultError(int32_t code, int position);
    void OnNotice(TaskPayloadWord parameter);
    void SendRequest(int32_t request, int32_t reply, const int32_t* params, int32_t count);

    // Drag and drop (SkillSlotController_Drag.cpp).
    void DropOn(int position, const S_BINDING_ENTRY& entry);
    void ClearPosition(int position);
    void AddToFreePosition(uint32_t skillId, uint8_t level);
    int FindSlotted(uint32_t skillId, uint8_t level) const;
    void ShowPreview(int position, uint32_t skillId, uint8_t level);
    void OnReply(const S_TASK_MESSAGE& msg);
    // A bag item's skill: refused (waiting, can-act test, no item, no record or level row), used
    // on oneself (a kind-57 item or no skill) or found.
    enum EItemSkill { ITEM_SKILL_NONE, ITEM_SKILL_SELF, ITEM_SKILL_FOUND };
    EItemSkill FindItemSkill(int32_t bagSlot, int32_t skillId, int32_t level, S_SKILL_REF& skill);
    void BagPick(int32_t bagSlot, const S_SKILL_REF& skill, int32_t mode, float range);
    void UseBagOnSelf(int32_t bagSlot);
    void SendBagUse(int32_t bagSlot, int32_t targetId);

    // Lists (SkillSlotController_Lists.cpp).
    void RebuildLists();
    bool PassesFilters(int list, const CSkillRecord& record, uint8_t level, bool& unfiltered) const;
    void NotifyListBindings();
    void NotifyLists(int32_t bindingId, CUIElement* control);
    // A learned-skill list filled with the skill book's slots, its selection made again.
    void FillLearnedList(CUIPagedList* list, bool passive);
    void OnListCommand(const S_TASK_MESSAGE& msg);
    void OnListControl(const S_BINDING_ENTRY& entry);
    void RequestLearn(uint32_t skillId, uint8_t level);

    int32_t m_nWaiting = 0;
    uint8_t m_abFlags[kPositionCount] = {};
    int32_t m_anPreview[kPositionCount] = {};
    int32_t m_nPendingValue = -1;
    int32_t m_nPendingKind = kPendingNone;
    int32_t m_nPendingMode = 0;
    int32_t m_nPendingIcon = 0;
    int32_t m_nPendingSkill = 0; // the bag item's skill while a bag pick is pending
    int32_t m_nApproachPosition = -1;
    int32_t m_nApproachMode = 0;
    int32_t m_nCastSkill = 0;
    int32_t m_nCastFromItem = 0;

    int32_t m_anTotals[kListCount] = {};
    int32_t m_anCounts[kListCount] = {};
    uint32_t m_anEntries[kListCount][kListCapacity] = {};
    int32_t m_anFilterA[kListCount] = {};
    int32_t m_anFilterB[kListCount] = {};
    uint32_t m_nBookCounter = 0;
    int32_t m_nSelected = -1;
    int32_t m_nTab = 0;
    int32_t m_nRequestPending = 0;
    int32_t m_nConfirmShown = 0;
    int32_t m_nActiveFilter = 0;
    int32_t m_nPassiveFilter = 0;
    bool m_bFillingTab = false;  // set while the tab fill selects a tab
};

// The factory the program registers for id 0x50013.
CUIController* MakeSkillSlotController(int32_t controllerId);
// The controller in the hub's table; null while another class answers for the id.
CSkillSlotController* FindSkillSlotController();
