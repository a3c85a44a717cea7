#pragma once
// Game-state fixtures: a task of its own installed as the actors' world, and a replay whose
// recorded player id is set while the fixture lives.
#include "Client/GameState/GameStateTask.h"
#include "Client/Replay/PacketRecorder.h"
#include "Support/NullReplayHost.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"

#include <gtest/gtest.h>

#include <memory>

// Plays a stream that only waits, so that the process's recorded player id is the given one.
class CRecordedPlayer : public testing_support::CNullReplayHost {
public:
    explicit CRecordedPlayer(uint32_t recordedId) : m_Stream(recordedId)
    {
        m_Stream.Raw(0x7FFFFFFF, 1);
        CPacketRecorder::Instance().SetHost(this);
        started = CPacketRecorder::Instance().StartPlayback() == 1;
    }
    ~CRecordedPlayer() override
    {
        CPacketRecorder::Instance().StopPlayback();
        CPacketRecorder::Instance().SetHost(nullptr);
    }
    bool ReadDataFile(uint32_t, std::vector<uint8_t>& bytes) override
    {
        bytes = m_Stream.Bytes();
        return true;
    }
    bool started = false;

private:
    tools::CReplayStreamWriter m_Stream;
};

class CGameStateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        task = std::make_unique<CGameStateTask>();
        m_pPrevious = SetActorWorld(task.get());
    }
    void TearDown() override
    {
        SetActorWorld(m_pPrevious);
        task.reset();
    }

    std::unique_ptr<CGameStateTask> task;

private:
    IActorWorld* m_pPrevious = nullptr;
};
