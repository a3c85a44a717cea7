#pragma once
// A skill-slot controller in the hub's table whose friendly skill of slot 1 waits for its target
// (UI mode 1), on the skill controller tests' fake source, with the requests the router saw; the
// sources of the target and formation windows hand that controller the picked actor.
#include "Client/UI/UIController.h"
#include "Client/UI/UIMode.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotController.h"
#include "../../UI/Windows/SkillSlots/SkillSlotTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class CWaitingPick {
public:
    static constexpr int32_t kFriendlySkill = 1001;  // target kind 2: a pick of somebody

    // The own actor's id.
    explicit CWaitingPick(int32_t ownId)
    {
        using namespace skilltest;
        m_Router.onMessage = &CopyRequest;
        SeenRequests().clear();
        m_bLoaded = LoadTestTable(3, 1300, {}) && LoadSkills({{kFriendlySkill, 1, 0, 2, {1}}}, m_Source.book);
        m_Source.own.nId = ownId;
        m_Source.Slot(1, kFriendlySkill);
        m_pPreviousSource = SetSkillSlotControllerSource(&m_Source);
        m_pPreviousNeighbours = SetSkillSlotNeighbours(&m_Neighbours);
        m_pPreviousServices = SetUIServices(&m_Services);
        m_Slots.Activate();
        g_UIControllerManager.RegisterControllers();
        m_pPrevious = g_UIControllerManager.ReplaceController(CSkillSlotController::kControllerId, &m_Slots);
    }
    ~CWaitingPick()
    {
        g_UIControllerManager.ReplaceController(CSkillSlotController::kControllerId, m_pPrevious);
        SetUIServices(m_pPreviousServices);
        SetSkillSlotNeighbours(m_pPreviousNeighbours);
        SetSkillSlotControllerSource(m_pPreviousSource);
        m_Source.book.ClearRecords();
        g_DataTableRegistry.Unload();
        CUIMode::Get().Reset();
    }
    CWaitingPick(const CWaitingPick&) = delete;
    CWaitingPick& operator=(const CWaitingPick&) = delete;

    // The skill of slot 1 is used: with no target it waits for one. False when it does not wait.
    bool Start()
    {
        m_Slots.OnCommand(S_TASK_MESSAGE(kTaskSkillSlots, TASK_KIND_DATA, 0x6001D, 0, 0, 1));
        return m_bLoaded && CUIMode::Get().GetMode() == UI_MODE_TARGET_1 &&
               m_Slots.GetPendingKind() == CSkillSlotController::kPendingSlot;
    }
    bool IsWaiting() const { return m_Slots.GetPendingKind() != CSkillSlotController::kPendingNone; }
    // The requests sent, each as its id and its parameters.
    std::vector<int32_t> Sent() const
    {
        std::vector<int32_t> sent;
        for (const skilltest::S_SEEN_REQUEST& r : skilltest::SeenRequests()) {
            sent.push_back(r.msg.nSubId);
            sent.insert(sent.end(), r.block.begin() + (r.block.empty() ? 0 : 1), r.block.end());
        }
        return sent;
    }
    // The use request of slot 1 aimed at an actor.
    static std::vector<int32_t> UseOn(int32_t id) { return {0x7003, 1, id}; }

private:
    CTaskProbe m_Router{kTaskRequestRouter};
    skilltest::CFakeSlotSource m_Source;
    skilltest::CRecordingNeighbours m_Neighbours;
    skilltest::CRecordingServices m_Services;
    CSkillSlotController m_Slots;
    bool m_bLoaded = false;
    ISkillSlotControllerSource* m_pPreviousSource = nullptr;
    ISkillSlotNeighbours* m_pPreviousNeighbours = nullptr;
    IUIServices* m_pPreviousServices = nullptr;
    CUIController* m_pPrevious = nullptr;
};
