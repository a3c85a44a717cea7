/*
 * Runs the formation controllers against data the test sets and keeps what they send out. A test
 * fills the public fields of the source, lets a controller act, then looks at the router's
 * requests and the services' messages. SetUp installs the source and services before the hub
 * builds the controllers, and TearDown takes the controllers out before it puts the former source
 * and services back. The router probe needs no such step, because it registers itself for as long
 * as the fixture object lives.
 */
#pragma once
// Shared pieces of the formation controllers' tests: a fake game source with a raid grid the
// test fills, the request router's place that keeps each raid request, and a fixture that puts
// both formation controllers into the real hub with text table 3 reading "t3:<n>".
#include "../ControllerTestSupport.h"

#include "Client/Base/GameClock.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskNode.h"
#include "Client/Base/RootTask.h"
#include "Client/UI/Windows/Formation/FormationController.h"
#include "Client/UI/Windows/Formation/FormationSkillController.h"
#include "Client/UI/Windows/Formation/FormationSource.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

constexpr int32_t kOwnId = 0x01000100;
// Both the own location and the default of each cell, so a member counts as being in the same
// place as the own player until a test changes the cell's location.
constexpr uint32_t kHereLocation = 0x00300001;

// An id of 0 marks a cell without a member. The order of the fields matters, because Put fills the
// first three by position.
struct S_FAKE_CELL
{
    int32_t state = 0;
    int32_t id = 0;
    std::wstring name;
    uint32_t location = kHereLocation;
};

class CFakeFormationSource : public IFormationSource {
public:
    int32_t GetPartyMode() const override { return partyMode; }
    int32_t GetOwnGroupMode() const override { return ownMode; }
    int32_t GetOwnPlayerId() const override { return kOwnId; }
    int32_t GetOwnClass() const override { return ownClass; }
    uint32_t GetOwnLocation() const override { return kHereLocation; }
    int32_t GetOwnGroup() const override { return ownGroup; }
    // Reads the state alone and does not look at the id, so a test can give a cell a state while
    // GetMember still finds nobody there. Outside the grid the answer is 0, the same as for an
    // untouched cell.
    int32_t GetSlotState(int row, int column) const override { return InGrid(row, column) ? cells[row][column].state : 0; }
    // Leaves the caller's member untouched when it returns false.
    bool GetMember(int row, int column, S_FORMATION_MEMBER& member) const override
    {
        if (!InGrid(row, column) || cells[row][column].id == 0)
            return false;
        member = S_FORMATION_MEMBER();
        member.nId = cells[row][column].id;
        // Points into the cell's own string, so the name holds only until that cell is filled
        // again or the source goes away.
        member.pName = cells[row][column].name.c_str();
        member.nLocation = cells[row][column].location;
        member.nRank = 10;
        return true;
    }
    // Both counts are plain fields that Put does not update; a test that depends on them sets them
    // itself.
    int32_t CountRaidMembers() const override { return raidMembers; }
    int32_t CountPresentMembers() const override { return presentMembers; }
    int32_t GetGroupFormation(int row) const override { return row >= 0 && row < 5 ? formations[row] : 0; }
    // Writes all three numbers on each call, also when no subject was set and they are 0. The
    // returned text belongs to subjectName and changes with it.
    const wchar_t* GetSubject(int32_t& id, int32_t& a, int32_t& b) const override
    {
        id = subjectId;
        a = subjectA;
        b = subjectB;
        return subjectName.c_str();
    }

    // A member of state 1 at (row, column).
    void Put(int row, int column, int32_t id, const std::wstring& name, int32_t state = 1)
    {
        // Replaces the whole cell, so a location set earlier falls back to kHereLocation. There is
        // no range check here: row and column must be 0 to 4.
        cells[row][column] = S_FAKE_CELL{state, id, name};
    }
    static bool InGrid(int row, int column) { return row >= 0 && row < 5 && column >= 0 && column < 5; }

    int32_t partyMode = 2;
    int32_t ownMode = 1;
    int32_t ownGroup = 0;
    int32_t ownClass = 0;
    int32_t raidMembers = 0;
    int32_t presentMembers = 0;
    int32_t formations[5] = {};
    S_FAKE_CELL cells[5][5];
    int32_t subjectId = 0;
    int32_t subjectA = 0;
    int32_t subjectB = 0;
    std::wstring subjectName;
};

// The request router's place: each request's id, reply and the block's arguments.
class CRaidRouterProbe : public CTaskNode {
public:
    struct S_REQUEST
    {
        int32_t id;
        int32_t reply;
        std::vector<int32_t> args;
    };
    // Takes the router's task address on construction and gives it up on destruction.
    CRaidRouterProbe() : CTaskNode(kTaskRequestRouter) { g_RootTask.Register(this); }
    ~CRaidRouterProbe() override { g_RootTask.Unregister(this); }
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        S_REQUEST r{msg.nSubId, static_cast<int32_t>(msg.anParam[2]), {}};
        // A message without a block is still recorded, with empty args. Block words count from 1
        // and at most four are kept, so a block of six words leaves args with words 1 to 4.
        if (const CRequestBlock* block = RequestBlockOf(msg))
            for (int k = 1; k <= block->Count() && k <= 4; ++k)
                r.args.push_back(block->Word(k));
        requests.push_back(r);
        return 1;
    }
    std::vector<S_REQUEST> requests;
};

class FormationFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The second part of each pair is the format tail of that text, so 460 takes a name and a
        // number while 56 takes nothing. The highest number listed, 1454, has to stay below the
        // table's 1500.
        ASSERT_TRUE(LoadFormattedTable(3, 1500, {{56, ""}, {459, " %d"}, {460, " %s %d"}, {464, " %s"}, {490, " %d"},
                                                 {1454, " %d"}, {68, " %s"}, {72, " %s"}}));
        m_pPreviousSource = SetFormationSource(&source);
        m_pPreviousServices = SetUIServices(&services);
        // A fixed start time gives each test the same clock.
        SetAppTimeMs(1000);
        // Both factories must be known before RegisterControllers runs, and only after it can the
        // two controllers be looked up.
        g_UIControllerManager.RegisterControllerFactory(CFormationController::kControllerId, MakeFormationController);
        g_UIControllerManager.RegisterControllerFactory(CFormationSkillController::kControllerId,
                                                        MakeFormationSkillController);
        g_UIControllerManager.RegisterControllers();
        formation = FindFormationController();
        skills = FindFormationSkillController();
        ASSERT_NE(nullptr, formation);
        ASSERT_NE(nullptr, skills);
        formation->Activate();
        skills->Activate();
    }
    void TearDown() override
    {
        controls.Clear();
        // Null factories followed by another RegisterControllers take both controllers out of the
        // hub, which is global and outlives this fixture.
        g_UIControllerManager.RegisterControllerFactory(CFormationController::kControllerId, nullptr);
        g_UIControllerManager.RegisterControllerFactory(CFormationSkillController::kControllerId, nullptr);
        g_UIControllerManager.RegisterControllers();
        // The globals point at members of this fixture, so they must be set back before it is
        // destroyed.
        SetUIServices(m_pPreviousServices);
        SetFormationSource(m_pPreviousSource);
        UnloadTextTable3();
    }
    // The own player heads group 0; talkers fill the rest of it and group 1.
    void OwnHeadsGroup0()
    {
        // Row is the group and column the place in it: three cells of group 0 and two of group 1
        // are filled, the other rows stay at id 0.
        source.Put(0, 0, kOwnId, L"Runa");
        source.Put(0, 1, 0x01000201, L"Tavi");
        source.Put(0, 2, 0x01000202, L"Sefa");
        source.Put(1, 0, 0x01000301, L"Brin");
        source.Put(1, 1, 0x01000302, L"Cato");
        source.ownGroup = 0;
        // Comes last, so that the controller works from the filled grid.
        formation->Rebuild();
    }
    // Keeps the order in which the messages of this kind were shown; other kinds are skipped.
    std::vector<std::wstring> Messages(int kind) const
    {
        std::vector<std::wstring> out;
        for (const auto& m : services.messages)
            if (m.first == kind)
                out.push_back(m.second);
        return out;
    }

    CFakeFormationSource source;
    CMessageServices services;
    CRaidRouterProbe router;
    CBoundControls controls;
    // Looked up in the hub during SetUp; the fixture does not delete them.
    CFormationController* formation = nullptr;
    CFormationSkillController* skills = nullptr;

private:
    IFormationSource* m_pPreviousSource = nullptr;
    IUIServices* m_pPreviousServices = nullptr;
};
