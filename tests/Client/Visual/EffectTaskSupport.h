/*
 * Replaces what the effect-command task reaches outside itself (files, sounds, engine access and
 * effect families), so tests can run it without a device. AddEffectTables fills a CMemoryFiles
 * with the tables the task reads. When the task asks for an effect object, CFakeEffectGraphics
 * records the file id and builds the object from one shared effect data, whatever the id. Tests
 * then read the fakes' public logs, counters and switches, or go from an instance to its
 * CLoopElement to see how it was stopped and what it was sent. The graphics fake owns the objects'
 * memory, so it must outlive the task's effects.
 */
#pragma once
// Fixtures of the effect-command task tests: a sound manager that hands out numbered voices and
// records what it is asked, engine access that makes real effect objects over in-memory pools
// from a one-container effect file whose element is alive until it is told to stop, data files
// in memory with the sample-like effect tables, and a camera task with its seven cameras.
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Effect/Effect.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/Effect/EffectElementFactory.h"
#include "Client/3D_Engine/Effect/EffectObject.h"
#include "Client/3D_Engine/Effect/EffectValue.h"
#include "Client/3D_Engine/Effect/Particles/ParticlePositionHook.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/Visual/Cameras/CameraTask.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "Client/Visual/Effects/EffectCommandTask.h"
#include "Support/WorldQueryFakes.h"
#include "tools/DataWriters/Effects/EffectFileWriter.h"
#include "tools/DataWriters/Effects/EffectTableWriters.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace effect_test {

class CMemoryFiles : public IFileDataManager {
public:
    std::map<uint32_t, std::vector<uint8_t>> files;
    // Answers 1 without touching the request, so data reaches a reader only through Open.
    int Load(uint32_t, IFileRequest*) override { return 1; }
    // An id without an entry gives null, which is how a test leaves a table out. Otherwise the
    // caller owns a new stream and gives it back through Close, which deletes it.
    CSizedInputStream* Open(uint32_t id) override
    {
        const auto it = files.find(id);
        if (it == files.end())
            return nullptr;
        return new CMemoryBlockInputStream(it->second.data(), static_cast<uint32_t>(it->second.size()));
    }
    void Close(CSizedInputStream* stream) override { delete stream; }
};

class CFakeSounds : public IEffectSounds {
public:
    struct S_VOICE {
        uint32_t nSound;
        float fVolume;
    };
    std::map<uintptr_t, S_VOICE> voices;  // live voices by handle
    // Starts at 1 because handle 0 would read as null, the answer for no voice. It only counts up,
    // so the handle of a stopped voice is not given to a later one.
    uintptr_t nNext = 1;
    bool bSilent = false;                 // PlayLoop answers no voice
    std::vector<std::string> log;

    Voice PlayLoop(uint32_t soundId) override
    {
        // Logged before the silent check, so a refused loop still shows in the log. A voice that
        // does start has volume 0 until SetVolume is called.
        log.push_back("loop " + std::to_string(soundId));
        if (bSilent)
            return nullptr;
        voices[nNext] = {soundId, 0.0f};
        return reinterpret_cast<Voice>(nNext++);
    }
    bool HasVoice(Voice v) override { return voices.count(reinterpret_cast<uintptr_t>(v)) != 0; }
    // Leaves no log entry; the volume is read from the voices map. A handle that is not live is
    // ignored.
    void SetVolume(Voice v, float volume) override
    {
        auto it = voices.find(reinterpret_cast<uintptr_t>(v));
        if (it != voices.end())
            it->second.fVolume = volume;
    }
    void StopVoice(Voice v) override
    {
        // The entry is written even when the handle is not live, so the log counts requests while
        // the voices map shows what still plays.
        log.push_back("stop voice");
        voices.erase(reinterpret_cast<uintptr_t>(v));
    }
    void PlayActorSound(uint32_t s, uint32_t a) override { log.push_back("actor " + std::to_string(s) + " " + std::to_string(a)); }
    void PlayActorMotionSound(uint32_t m, uint32_t a) override
    {
        log.push_back("motion " + std::to_string(m) + " " + std::to_string(a));
    }
    void StopActorMotionSound(uint32_t k, uint32_t a) override
    {
        log.push_back("stop motion " + std::to_string(k) + " " + std::to_string(a));
    }
    void StopActorSounds(uint32_t a) override { log.push_back("stop all " + std::to_string(a)); }
    void PlaySoundAt(uint32_t s, float x, float y, float z, float life) override
    {
        // The floats are cut to whole numbers toward zero: x = 1.9 is logged as 1. Positions that
        // differ only in their fraction look the same in the log.
        log.push_back("at " + std::to_string(s) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
                      std::to_string(int(z)) + " " + std::to_string(int(life)));
    }
    void PlayJingle(uint32_t m) override { log.push_back("jingle " + std::to_string(m)); }
    void PlayEventMusic() override { log.push_back("event music"); }
    void StopEventMusic() override { log.push_back("stop event music"); }
    void PlaySlot3Music(uint32_t m) override { log.push_back("slot3 " + std::to_string(m)); }
    void StopSlot3Music() override { log.push_back("stop slot3"); }
};

// The constructor, the effect file and the registered validator and maker must all use this one
// kind, or the file's element would not become a CLoopElement.
constexpr uint32_t kLoopKind = 7;

// Alive until stopped; remembers the generator values it was sent.
class CLoopElement : public qel2::CEffect {
public:
    CLoopElement() : CEffect(kLoopKind) {}
    // Its particles live on for 2.5 seconds after a stop.
    void Stop() override
    {
        // Only the first stop sets the time. A second stop one second later leaves 1.5 seconds
        // instead of starting over at 2.5.
        if (!m_bStopped)
            m_fLinger = 2.5f;
        m_bStopped = true;
    }
    void Update(float dt) override
    {
        // Time counts only after a stop; a running loop does not age.
        if (m_bStopped)
            m_fLinger -= dt;
    }
    // Makes the element run again after a stop and counts the restart. The generator values and
    // activation words stay as they were last sent.
    void Reset() override
    {
        CEffect::Reset();
        m_bStopped = false;
        m_fLinger = 0.0f;
        ++m_nRestarts;
    }
    // The argument is an address held as an integer, and what it points to depends on the code.
    // The contents are copied out here, so the sender's data need not outlive the call.
    void Command(uint32_t code, qel2::EffectCommandArg arg) override
    {
        // The groups' activation arguments: two words.
        if (code == qel2::kActivateAllGroupsCommand) {
            // A null argument keeps the words of the last activation.
            if (arg)
                std::memcpy(m_anActivation, reinterpret_cast<const void*>(arg), sizeof(m_anActivation));
            return;
        }
        // Every other code is read as a generator value, so a command with a different argument
        // type must be handled above this line. Ids of 16 and up have no slot and are dropped.
        const auto* v = reinterpret_cast<const qel2::S_EFFECT_VALUE*>(arg);
        if (v && v->nId < 16)
            m_afValues[v->nId] = v->fValue;
    }
    // With updates of 0.5 seconds after a stop, the element is alive after the fourth, with 0.5
    // left, and dead after the fifth, at exactly 0.
    bool IsAlive() override { return !m_bStopped || m_fLinger > 0.0f; }
    bool m_bStopped = false;
    float m_fLinger = 0.0f;
    int m_nRestarts = 0;
    float m_afValues[16] = {};
    uint32_t m_anActivation[2] = {};
};

inline qel2::CEffect* MakeLoop(qel2::IMemoryAllocator* a)
{
    // The element lives in the allocator's memory, not on the heap, so a plain delete must not be
    // used on it.
    return new (a) CLoopElement();
}

inline uint32_t HeaderOnly(const uint8_t*, uint32_t left)
{
    // The element has no data after its header, so the header's size is the whole answer; 0
    // reports that too few bytes are left for even that.
    return left >= qel2::kElementHeaderSize ? qel2::kElementHeaderSize : 0;
}

class CFakeEffectGraphics : public IEffectGraphics {
public:
    CFakeEffectGraphics()
    {
        // Objects come from the first pool (1 MiB) and the loaded effect data from the second (64
        // KiB), so the use of the first shows objects alone.
        m_PoolA.Init(m_BufferA.data(), uint32_t(m_BufferA.size()), 4, 4, 16);
        m_PoolB.Init(m_BufferB.data(), uint32_t(m_BufferB.size()), 4, 4, 16);
        // The registrations are per kind and not per fake, and the destructor clears them. Two of
        // these fakes alive at once would therefore disturb each other.
        qel2::SetEffectElementValidator(kLoopKind, HeaderOnly);
        qel2::SetEffectElementMaker(kLoopKind, MakeLoop);
        tools::S_XF1G_FILE file;
        file.containers.resize(1);
        tools::S_XF1G_ELEMENT e;
        e.nKind = kLoopKind;
        file.containers[0].elements.push_back(e);
        m_Bytes = tools::WriteXf1gFile(file);
        qel2::CByteArrayInputStream s;
        s.Open(m_Bytes.data(), 0, uint32_t(m_Bytes.size()));
        m_pData = qel2::LoadEffectData(&s, &m_PoolB);
    }
    ~CFakeEffectGraphics() override
    {
        // Released here in the body, while the pool that holds the data still exists; the members
        // are destroyed only afterwards.
        if (m_pData)
            m_pData->Release();
        qel2::SetEffectElementValidator(kLoopKind, nullptr);
        qel2::SetEffectElementMaker(kLoopKind, nullptr);
    }
    bool HasEffectSystem() override { return bSystem; }
    bool AcquireTextureSet(uint32_t, CResourceRef&) override { return bTextures; }
    bool MakeEffectObject(uint32_t fileId, const CResourceRef&, S_GRAPHICS_EFFECT_OBJECT& out) override
    {
        // Recorded before anything can fail, so requests for missing files are in the list too.
        files.push_back(fileId);
        // Whatever object the caller held is let go first, even if no new one can be made.
        qel2::ReleaseRef(out.pObject);
        if (!m_pData || missingFiles.count(fileId))
            return false;
        out.pObject = qel2::CreateEffectObject(m_pData, nullptr, &m_PoolA, nullptr, 0);
        return out.pObject != nullptr;
    }
    bool CreateDrawBuffer(qel2::CDX9EffectDisplayList*& out) override
    {
        // Success comes with a null buffer, so a caller gets nothing to draw into even when the
        // answer is true.
        out = nullptr;
        return bSystem;
    }
    bool AcquireSceneContext(int32_t, CResourceRef&) override { return true; }
    void SetEffectSystemCamera(CGameCamera&) override {}

    static CLoopElement* Element(const CEffectInstance* instance)
    {
        if (!instance || !instance->GetObject())
            return nullptr;
        // The cast holds because the one file built above has a single container with a single
        // element of the loop kind.
        return static_cast<CLoopElement*>(instance->GetObject()->GetContainer(0)->GetElement(0));
    }
    // Returns to its earlier value once the objects made since have given their memory back, which
    // lets a test find a leaked object.
    uint32_t PoolAUsed() { return m_PoolA.GetUsedSize(); }

    bool bSystem = true;
    bool bTextures = true;
    std::set<uint32_t> missingFiles = {0x05000099u}; // definition 60's file
    std::vector<uint32_t> files;

private:
    std::vector<uint8_t> m_BufferA = std::vector<uint8_t>(1 << 20);
    std::vector<uint8_t> m_BufferB = std::vector<uint8_t>(1 << 16);
    qel2::CMemoryAllocator m_PoolA;
    qel2::CMemoryAllocator m_PoolB;
    std::vector<uint8_t> m_Bytes;
    qel2::CEffectData* m_pData = nullptr;
};

class CNoFamilies : public IEffectFamilies {
public:
    int LoadAttachmentPointMap(IFileDataManager*) override { return 1; }
    void InitAll() override {}
    void UpdateAll(float) override {}
    void ClearAll() override { ++nClears; }
    void ReleaseAll() override {}
    void RemoveActor(int32_t) override {}
    // Keeps only the sub id, in order of arrival; the payload is not recorded.
    void OnCommand(S_TASK_MESSAGE& msg) override { commands.push_back(msg.nSubId); }
    void DrawBeams(qel2::CDX9GraphicsDevice*, const qel2::CCamera&) override { ++nBeamDraws; }
    int nClears = 0;
    int nBeamDraws = 0;
    std::vector<int32_t> commands;
};

// Definitions: id 1..9 priority = id, non-essential; 50 essential priority 5; 60 names a
// missing effect file. Categories 1: counter 1, offset 0, limit 3; 2: counter 2, offset 1,
// limit 2; 3: counter 7 (out of range).
inline void AddEffectTables(CMemoryFiles& files)
{
    std::vector<tools::S_EFFECT_DEFINITION_DESC> defs;
    for (uint32_t id = 1; id <= 9; ++id) {
        tools::S_EFFECT_DEFINITION_DESC d;
        d.nId = id;
        // Distinct priorities 1 to 9 let a test choose which effect should give way by its id
        // alone.
        d.nPriority = id;
        d.nFileIndex = 1;
        d.nColour = 0xFFFFFFFFu;
        defs.push_back(d);
    }
    tools::S_EFFECT_DEFINITION_DESC e;
    e.nId = 50;
    e.nPriority = 5;
    e.nEssential = 1;
    e.nFileIndex = 2;
    e.nDrawList = 0;
    defs.push_back(e);
    tools::S_EFFECT_DEFINITION_DESC m;
    m.nId = 60;
    // Becomes file 0x05000099, the one id that CFakeEffectGraphics lists as missing from the
    // start.
    m.nFileIndex = 0x99;
    defs.push_back(m);
    files.files[kEffectDefinitionFileId] = tools::BuildEffectDefinitionTable(defs);
    files.files[kEffectSetFileId] = tools::BuildEffectSetTable({});
    files.files[kEffectGroupFileId] = tools::BuildEffectGroupTable({});
    // A category's number is its row, counted from 1, and each row is counter, offset and limit.
    // No attachment point file is added here; CNoFamilies answers that load without reading one.
    files.files[kEffectCategoryFileId] = tools::BuildEffectCategoryTable({{1, 0, 3}, {2, 1, 2}, {7, 0, 1}});
}

} // namespace effect_test
