#pragma once
// A world for characters and the actor task: actors by id, an own player, targets and the
// category-33 word; the real actor task attached under the root so that holders reach it;
// a node that records the effect commands (4, 5); a camera with a fixed eye, far distance and
// sphere answer; a scripted action controller.
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/Characters/CharacterController.h"
#include "Client/Actor/LookTestSupport.h"
#include "Client/Net/Messages/Category2.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskMessage.h"

// The node the test hosts address their combat notices to: a panel id no program window uses.
constexpr S_TASK_ADDRESS kNoticeProbe{kTaskClassPanel, 0x77};

class CCharacterWorld : public IActorWorld {
public:
    CCharacterWorld() { m_pPrevious = SetActorWorld(this); }
    ~CCharacterWorld() override { SetActorWorld(m_pPrevious); }

    uint32_t OwnPlayerId() const override { return ownId; }
    CActor* FindWorldActor(int32_t id) const override
    {
        const auto it = actors.find(id);
        return it == actors.end() ? nullptr : it->second;
    }
    int32_t GetTargetId(int which) const override { return targets[which == 0 ? 0 : 1]; }
    int32_t GetTargetSelectorMode() const override { return selectorMode; }
    void ClearTarget() override { targets[0] = 0; }
    uint32_t OwnLocation() const override { return ownLocation; }
    int32_t GetCategory33Word() const override { return category33; }
    int32_t GetCategory30Phase() const override { return category30Phase; }
    int32_t GetCategory30Kind() const override { return category30Kind; }
    int32_t GetCategory30Flag() const override { return category30Flag; }
    void SetCategory30ObjectId(int32_t id) override { category30ObjectId = id; }
    void AddWorldActiveActor(CActor* actor) override { activeAdded.push_back(actor); }
    bool IsFourthReplayRun() const override { return fourthRun; }
    uint16_t SendDetailRequest(bool, uint32_t id, uint32_t mask) override
    {
        requests.push_back({id, mask});
        return 20;
    }

    // Notices go to the notice probe with the type as sub-id and the record's five words.
    bool BuildCombatNotice(S_TASK_MESSAGE& out, int32_t type, const int32_t* record) const override
    {
        out = S_TASK_MESSAGE(kNoticeProbe, TASK_KIND_DATA, type, record[0], record[1], record[2], record[3], record[4]);
        return true;
    }
    uint16_t SendPositionQuery(uint8_t query, uint32_t id) override
    {
        positionQueries.push_back({query, id});
        return 30;
    }
    void FileDetailRequest(uint16_t serial, uint32_t id) override { filed.push_back({serial, id}); }
    // The replay's fixed positions, by actor id, and the party members' ids.
    bool AdjustReplayActorPosition(uint32_t id, int32_t position[3]) const override
    {
        const auto it = replayPositions.find(id);
        if (it == replayPositions.end())
            return false;
        for (int i = 0; i < 3; ++i)
            position[i] = it->second[i];
        return true;
    }
    int32_t GetPartyMemberIds(int32_t* ids, int32_t capacity) const override
    {
        int32_t n = 0;
        for (int32_t id : partyIds)
            if (n < capacity)
                ids[n++] = id;
        return n;
    }

    int32_t CheckClanListRoom() const override { return clanRoom; }

    void Add(CActor& actor) { actors[actor.GetId()] = &actor; }

    uint32_t ownId = 0;
    int32_t clanRoom = 1020;   // the clan manager's answer: no clan
    int32_t targets[2] = {0, 0};
    int32_t selectorMode = 0;
    uint32_t ownLocation = 0;
    int32_t category33 = 0;
    int32_t category30Phase = 0;
    int32_t category30Kind = 0;
    int32_t category30Flag = 0;
    int32_t category30ObjectId = 0;
    std::vector<CActor*> activeAdded;
    bool fourthRun = false;
    std::map<int32_t, CActor*> actors;
    std::vector<std::pair<uint32_t, uint32_t>> requests;
    std::vector<std::pair<uint8_t, uint32_t>> positionQueries;
    std::vector<std::pair<uint16_t, uint32_t>> filed;
    std::map<uint32_t, std::array<int32_t, 3>> replayPositions;
    std::vector<int32_t> partyIds;

private:
    IActorWorld* m_pPrevious = nullptr;
};

class CFixedCamera : public IActorCamera {
public:
    CFixedCamera() { m_pPrevious = SetActorCamera(this); }
    ~CFixedCamera() override { SetActorCamera(m_pPrevious); }
    bool HasCamera() const override { return present; }
    S_VECTOR4 GetEye() const override { return eye; }
    float GetFarDistance() const override { return farDistance; }
    int32_t TestSphere(float, const S_VECTOR4&) const override { return sphere; }
    // The field pick answers pickHit with pickBlock and records each direction.
    int32_t PickRay(const S_VECTOR4& direction, int32_t& blockId) const override
    {
        picks.push_back(direction);
        blockId = pickBlock;
        return pickHit;
    }

    bool present = true;
    int32_t pickHit = 0;
    int32_t pickBlock = 0;
    mutable std::vector<S_VECTOR4> picks;
    // At the height of the reference points of models standing at y = 0, so that camera
    // distances are the models' distances along the ground.
    S_VECTOR4 eye = {0.0f, 150.0f, 0.0f, 1.0f};
    float farDistance = 100000.0f;
    int32_t sphere = 1;

private:
    IActorCamera* m_pPrevious = nullptr;
};

// Records every message sent to it.
class CCommandLog : public CTaskNode {
public:
    explicit CCommandLog(S_TASK_ADDRESS address) : CTaskNode(address) {}
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        received.push_back(msg);
        return answer;
    }
    std::vector<int32_t> SubIds() const
    {
        std::vector<int32_t> out;
        for (const auto& m : received)
            out.push_back(m.nSubId);
        return out;
    }
    std::vector<S_TASK_MESSAGE> received;
    int answer = 1;
};

// Wraps the real actor task to record the commands it receives as well.
class CActorTaskSpy : public CTaskNode {
public:
    CActorTaskSpy() : CTaskNode(kTaskActors) {}
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        received.push_back(msg);
        return g_ActorTask.HandleMessage(msg);
    }
    std::vector<int32_t> SubIds() const
    {
        std::vector<int32_t> out;
        for (const auto& m : received)
            out.push_back(m.nSubId);
        return out;
    }
    std::vector<S_TASK_MESSAGE> received;
};

class CScriptedController : public IActionController {
public:
    struct S_PLAY {
        int32_t group, id, mode, flags;
    };
    int32_t GetGroup(int32_t which) const override { return which == 3 ? tailGroup : group; }
    int32_t GetId(int32_t) const override { return id; }
    int32_t Play(int32_t g, int32_t i, int32_t mode, int32_t flags) override
    {
        plays.push_back({g, i, mode, flags});
        return 1;
    }
    void PlayRest(int32_t mode, int32_t flag) override { rests.push_back({mode, flag}); }
    int32_t group = 0;
    int32_t tailGroup = 0;
    int32_t id = 0;
    std::vector<S_PLAY> plays;
    std::vector<std::pair<int32_t, int32_t>> rests;
};

// The actor task under the root (through a spy at (4, 4)) and an effect-command log at (4, 5).
class CActorTaskFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_RootTask.AddChild(&m_Spy);
        g_RootTask.AddChild(&m_Effects);
        g_ActorTask.SetDrawCap(kDefaultDrawCap);
    }
    void TearDown() override
    {
        // The test's actors are gone by now; the models are dropped without them.
        m_World.actors.clear();
        g_ActorTask.ReleaseAllModels();
        m_Spy.Detach();
        m_Effects.Detach();
    }
    // A player character with look source 0 in the world, its model built by its visual holder.
    void AddWithModel(CPlayerCharacter& player)
    {
        player.m_Base.nLookSource = 0;
        m_World.Add(player);
        ASSERT_EQ(1, player.GetVisual().Create(player));
        ASSERT_NE(nullptr, player.GetVisual().GetModel());
    }
    static S_RES_2_75 Reply(uint32_t mask)
    {
        S_RES_2_75 reply;
        std::memset(static_cast<void*>(&reply), 0, sizeof(reply));
        reply.status = 1;
        reply.mask = mask;
        return reply;
    }

    CCharacterWorld m_World;
    looktest::CLooksWithoutTables m_Looks;
    CFixedCamera m_Camera;
    CActorTaskSpy m_Spy;
    CCommandLog m_Effects{kTaskEffectCommands};
};
