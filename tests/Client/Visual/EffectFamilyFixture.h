#pragma once
// The fixtures of the effect family tests: the program's families on a real effect-command task
// whose instances the fake engine access makes, with actors, models, targets, ground and sounds
// from fakes the tests change between frames.
#include "EffectActorFakes.h"
#include "EffectTaskSupport.h"

#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/GameClock.h"
#include "Client/Data/Formats/EffectPointTable.h"
#include "Client/Data/UserOptions.h"
#include "Client/Visual/Effects/GameEffectFamilies.h"
#include "Client/Visual/Effects/MarkerWorld.h"
#include "tools/DataWriters/Effects/EffectTableWriters.h"
#include "tools/DataWriters/Models/BodyShapeWriters.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace effect_test {

class CFakeMarkerWorld : public IMarkerWorld {
public:
    int32_t OwnPlayerId() override { return nOwn; }
    bool GetTarget(int which, S_MARKER_TARGET& out) override
    {
        out = targets[which & 1];
        return true;
    }
    bool FindActor(int32_t id, S_MARKER_ACTOR& out) override
    {
        const auto it = actors.find(id);
        if (it == actors.end())
            return false;
        out = it->second;
        return true;
    }
    S_MARKER_SIZE MeasureTarget(const S_MARKER_TARGET& target, const S_MARKER_ACTOR& actor) override
    {
        S_MARKER_SIZE size;
        size.nKnown = 1;
        size.fScale = fScale;
        size.vPoint = {actor.vPosition.x, actor.vPosition.y + 50.0f, actor.vPosition.z, 1.0f};
        (void)target;
        return size;
    }
    bool GetLabelPoint(int32_t id, S_VECTOR4& out) override
    {
        const auto it = actors.find(id);
        if (it == actors.end())
            return false;
        out = {it->second.vPosition.x, it->second.vPosition.y + 150.0f, it->second.vPosition.z, 1.0f};
        return true;
    }
    bool GetWalkDestination(S_VECTOR4& point, S_VECTOR4& normal) override
    {
        point = vDestination;
        normal = {0.0f, 1.0f, 0.0f, 0.0f};
        return bWalking;
    }
    float GetGroundHeight(const S_VECTOR4&, S_VECTOR4& normal) override
    {
        normal = vGroundNormal;
        return fGround;
    }
    float GetTerrainHeight(float, float) override { return fGround; }
    int32_t GetFieldGroundKind() override { return 0; }
    bool GetTerrainCellKind(float, float, uint8_t& kind) override
    {
        kind = static_cast<uint8_t>(nCellKind);
        return nCellKind >= 0;
    }
    void Play3DSound(uint32_t soundId, const S_VECTOR4&, int32_t remap) override
    {
        log.push_back("3d " + std::to_string(soundId) + " " + std::to_string(remap));
    }
    Voice PlaySoundAt(uint32_t soundId, const S_VECTOR4&, int32_t timed) override
    {
        log.push_back("at " + std::to_string(soundId) + " " + std::to_string(timed));
        playing[nNext] = soundId;
        return reinterpret_cast<Voice>(nNext++);
    }
    bool IsVoicePlaying(Voice voice) override { return playing.count(reinterpret_cast<uintptr_t>(voice)) != 0; }
    void SetVoicePosition(Voice, const S_VECTOR4&) override { ++nMoves; }
    void StopVoice(Voice voice) override
    {
        log.push_back("stop");
        playing.erase(reinterpret_cast<uintptr_t>(voice));
    }
    void SetModelTimedWindow(int32_t id, float delay, float length) override
    {
        log.push_back("window " + std::to_string(id) + " " + std::to_string(delay) + " " + std::to_string(length));
    }

    S_MARKER_ACTOR& AddActor(int32_t id, int32_t kind)
    {
        S_MARKER_ACTOR& a = actors[id];
        a.nId = id;
        a.nKind = kind;
        a.nPlayerCharacter = kind >= 1 && kind <= 3 && id >= 0 ? 1 : 0;
        a.vPosition = {100.0f, 20.0f, 300.0f, 1.0f};
        return a;
    }

    int32_t nOwn = kFakeOwnPlayer;
    S_MARKER_TARGET targets[2];
    std::map<int32_t, S_MARKER_ACTOR> actors;
    float fScale = 1.0f;
    float fGround = 20.0f;
    S_VECTOR4 vGroundNormal = {0.0f, 1.0f, 0.0f, 0.0f};
    bool bWalking = false;
    S_VECTOR4 vDestination = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t nCellKind = -1; // -1: outside the grid
    std::map<uintptr_t, uint32_t> playing;
    uintptr_t nNext = 1;
    int nMoves = 0;
    std::vector<std::string> log;
};

// The families on a real task over fake engine access and the actors of TActors. A fixture
// writes its tables, installs what its families need beyond these, then starts the task.
template <class TActors>
class EffectTaskFixture : public ::testing::Test {
protected:
    // The definitions, each on an effect file of its own index (so the file names it); no sets
    // and no effect groups; the categories as given.
    void WriteTables(std::initializer_list<uint32_t> definitions,
                     const std::vector<tools::S_EFFECT_CATEGORY_DESC>& categories)
    {
        std::vector<tools::S_EFFECT_DEFINITION_DESC> defs;
        for (uint32_t id : definitions) {
            tools::S_EFFECT_DEFINITION_DESC d;
            d.nId = id;
            d.nFileIndex = static_cast<uint16_t>(id);
            d.nPriority = 10;
            defs.push_back(d);
        }
        m_Files.files[kEffectDefinitionFileId] = tools::BuildEffectDefinitionTable(defs);
        m_Files.files[kEffectSetFileId] = tools::BuildEffectSetTable({});
        m_Files.files[kEffectGroupFileId] = tools::BuildEffectGroupTable({});
        m_Files.files[kEffectCategoryFileId] = tools::BuildEffectCategoryTable(categories);
    }
    // Effects on, the families and the task joined over the fakes, the task reset. With a camera
    // the task has a camera task on an 800 x 600 back buffer; with attachments the instances
    // find their models through the fake actors.
    void StartTask(bool withCamera, bool withAttachments = true)
    {
        if (withCamera) {
            m_BackBuffer.width = 800;
            m_BackBuffer.height = 600;
            m_Cameras.SetFileDataManager(&m_Files);
            static_cast<CTaskNode&>(m_Cameras).HandleMessage(S_TASK_MESSAGE(kTaskCamera, TASK_KIND_NONE, 0));
            m_Task.SetCameraTask(&m_Cameras);
            m_Task.SetCameraSlot(0);
        }
        m_bCamera = withCamera;
        m_nSavedEffects = g_UserOptions.OptionBytes[kEffectsOptionByte];
        g_UserOptions.OptionBytes[kEffectsOptionByte] = 1;
        m_Families.SetActors(&m_Actors);
        m_Families.SetTask(&m_Task);
        m_Task.SetFileDataManager(&m_Files);
        m_Task.SetSounds(&m_Sounds);
        m_Task.SetGraphics(&m_Graphics);
        if (withAttachments)
            m_Task.SetAttachments(&m_Actors);
        m_Task.SetFamilies(&m_Families);
        m_bStarted = true;
        ASSERT_EQ(1, m_Task.Reset());
    }
    void TearDown() override
    {
        if (!m_bStarted)
            return;
        m_Task.OnDestroy();
        if (m_bCamera)
            m_Cameras.OnDestroy();
        g_UserOptions.OptionBytes[kEffectsOptionByte] = m_nSavedEffects;
    }
    void Frame(float dt)
    {
        g_afFrameDelta[0] = dt;
        g_afFrameDelta[1] = dt * 60.0f;
        m_Task.UpdateState();
    }
    void Command(S_TASK_MESSAGE msg) { m_Task.HandleMessage(msg); }
    void Command(int32_t subId, TaskPayloadWord p0 = 0, TaskPayloadWord p1 = 0, TaskPayloadWord p2 = 0,
                 TaskPayloadWord p3 = 0, TaskPayloadWord p4 = 0)
    {
        m_Task.HandleMessage(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, subId, p0, p1, p2, p3, p4));
    }
    CEffectInstance* Instance(uint32_t handle) { return m_Task.FindEffect(handle); }

    CFakeGraphicsState m_BackBuffer;
    CMemoryFiles m_Files;
    CFakeSounds m_Sounds;
    CFakeEffectGraphics m_Graphics;
    CCameraTask m_Cameras;
    TActors m_Actors;
    CGameEffectFamilies m_Families;
    CEffectCommandTask m_Task;
    uint8_t m_nSavedEffects = 0;
    bool m_bStarted = false;
    bool m_bCamera = false;
};

// Beams, decals and object sounds: no camera; categories 1 to 5 count on counters 0, 4, 5, 1
// and 3; no attachment keys, so every lookup answers the one fallback point (bone 0).
class ActorFamilyTest : public EffectTaskFixture<CFakeActors> {
protected:
    void StartTask(std::initializer_list<uint32_t> definitions)
    {
        WriteTables(definitions, {{0, 0, 100}, {4, 0, 100}, {5, 0, 100}, {1, 0, 100}, {3, 0, 100}});
        m_Files.files[kAttachmentPointFileId] = tools::BuildAttachmentPointMap({});
        EffectTaskFixture::StartTask(false);
    }
};

// Markers, effect sets and character effects: every definition the families name, the effect
// group of the set tests, the test's effect point records and the marker world, on a task with
// a camera; the own player stands as a kind-2 actor with a model.
class EffectFamilyTest : public EffectTaskFixture<CFakeActors> {
protected:
    static constexpr uint32_t kSetEffectA = 301;
    static constexpr uint32_t kSetEffectB = 302;
    static constexpr uint32_t kGroupKey = 7;
    static constexpr int32_t kPointSet = 1;

    void SetUp() override
    {
        WriteTables({18u, 24u, 29u, 2065u, 2066u, 2067u, 2150u, 2215u, 4006u, 4007u, 4008u, 4022u, 4023u,
                     kSetEffectA, kSetEffectB, 501u, 502u, 503u},
                    {{0, 0, 100}, {1, 0, 100}, {4, 0, 100}, {5, 0, 100}, {3, 0, 100}});
        m_Files.files[kEffectGroupFileId] = tools::BuildEffectGroupTable(
            {{kGroupKey, kSetEffectA, kPointSet}, {kGroupKey, kSetEffectB, 9}, {8, 999, kPointSet}});
        m_Files.files[kEffectPointFileId] = tools::BuildEffectPointTable(m_Points);
        m_Files.files[kAttachmentPointFileId] =
            tools::BuildAttachmentPointMap({{tools::AttachKey(0, 98, kPointSet), {{3, 0.0f, 5.0f, 0.0f}}}});
        m_Families.SetMarkerWorld(&m_World);
        StartTask(true);
        m_Actors.AddActor(kFakeOwnPlayer, 2);
        m_Actors.AddModel(kFakeOwnPlayer);
        m_World.AddActor(kFakeOwnPlayer, 2);
    }
    static bool Updated(CEffectInstance* instance) { return instance && instance->m_nUpdatedThisFrame; }
    CMarkerFamily& Markers() { return m_Families.GetMarkers(); }
    // The updated flags are the render module's to clear; the tests clear them between frames.
    void ClearUpdatedFlags()
    {
        for (int i = 0; i < CMarkerFamily::MARKER_COUNT; ++i) {
            if (CEffectInstance* marker = Markers().GetMarker(i))
                marker->m_nUpdatedThisFrame = 0;
        }
        for (int mode : {1, 2}) {
            if (CEffectInstance* area = Markers().GetAreaInstance(mode))
                area->m_nUpdatedThisFrame = 0;
        }
        for (const auto& entry : m_Task.GetHandleMap())
            entry.second->m_nUpdatedThisFrame = 0;
    }

    std::vector<tools::S_EFFECT_POINT_DESC> m_Points;
    CFakeMarkerWorld m_World;
};

} // namespace effect_test
