/*
 * Simulates the scene, models, queues and draw host of the field module, so that a test can run
 * real passes and read back what they asked for. A test fills the scene inside the host and gives
 * the host to the module, which gets its queues from CreateQueue. The view planes and the
 * depth-write flag live in the host; a queue copies both into the draw log at the moment it draws,
 * so a record shows the state then and not at the end of the pass. Models and parts are held by
 * plain pointer and must outlive the frames that use them.
 */
#pragma once
// Fixture fields behind the field contract and a recording host for the field module: models
// placed along the camera's view line, queues that remember what they drew, and a log of every
// queue draw with the camera planes it was drawn with.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/Data/FieldScene.h"
#include "Client/Render/Field/FieldRenderModule.h"

namespace field_fixtures {

class FakeModel : public IFieldModel {
public:
    // A model of parts of the given kinds centred at (0, 0, -distance): straight ahead of the
    // fixture camera.
    FakeModel(float distance, std::vector<int32_t> kinds, uint32_t groups = 1) : m_fAhead(distance)
    {
        // The parts keep the order of the list, so kinds {0, 18} become part 0 with kind 0 and
        // part 1 with kind 18.
        for (int32_t kind : kinds) {
            S_FIELD_MODEL_PART part;
            part.nMaterialKind = kind;
            // The handle is this object's own address, shared by its parts. It must not be
            // dereferenced as a model instance, and a copied model would still carry the address
            // of the original.
            part.pInstance = reinterpret_cast<qel2::CModelInstance*>(this); // a handle the queues only carry
            part.nPrimitiveGroups = groups;
            m_Parts.push_back(part);
        }
    }
    S_FIELD_MODEL_STATE& GetState() override { return m_State; }
    uint32_t GetPartCount() const override { return static_cast<uint32_t>(m_Parts.size()); }
    // The pointer leads into m_Parts, so adding parts after a queue has taken one would leave that
    // queue with a dangling pointer.
    S_FIELD_MODEL_PART* GetPart(uint32_t index) override { return index < m_Parts.size() ? &m_Parts[index] : nullptr; }
    void GetBounds(S_VECTOR4& centre, float& radius, S_VECTOR4& boxMin, S_VECTOR4& boxMax) const override
    {
        centre = S_VECTOR4{0.0f, 0.0f, -m_fAhead, 1.0f};
        radius = 10.0f;
        // The box is a cube with the radius as half its side. For a distance of 300 it spans z
        // from -310 to -290, and its corners lie outside the sphere.
        boxMin = S_VECTOR4{-10.0f, -10.0f, -m_fAhead - 10.0f, 1.0f};
        boxMax = S_VECTOR4{10.0f, 10.0f, -m_fAhead + 10.0f, 1.0f};
    }
    void Animate(float) override {}
    void UpdateDistance(const qel2::CCamera& camera) override
    {
        // The model's centre has x and y of 0, so the eye's own x and y are the other two
        // differences. From an eye at the origin, a model at 300 gets dz = -300 and a distance of
        // 300.
        const float dz = -m_fAhead - camera.vEye.z;
        m_State.fDistance = std::sqrt(camera.vEye.x * camera.vEye.x + camera.vEye.y * camera.vEye.y + dz * dz);
    }
    void Update(float) override {}
    float GetGlowValue() const override { return 0.75f; }

    float m_fAhead;
    S_FIELD_MODEL_STATE m_State;
    std::vector<S_FIELD_MODEL_PART> m_Parts;
};

// A scene made of public vectors that the test fills directly. The model pointers in m_Objects are
// borrowed, so the models must outlive the scene's use.
class FakeScene : public IFieldScene {
public:
    // Slot 0 is the one slot for which FakeHost::GetCamera returns a camera.
    int32_t GetCameraSlot() const override { return 0; }
    uint32_t GetObjectCount() const override { return static_cast<uint32_t>(m_Objects.size()); }
    IFieldModel* GetObjectModel(uint32_t index) override { return index < m_Objects.size() ? m_Objects[index] : nullptr; }
    uint32_t GetSceneryCount() const override { return m_nScenery; }
    uint32_t GetVisibleBlockCount() const override { return static_cast<uint32_t>(m_BlockPieces.size()); }
    const S_FIELD_BLOCK_ENTRY* GetVisibleBlockPieces(uint32_t index, uint32_t& count) const override
    {
        // An index past the end and a block without pieces look the same to the caller: a count of
        // 0 and a null pointer.
        count = index < m_BlockPieces.size() ? static_cast<uint32_t>(m_BlockPieces[index].size()) : 0;
        return count ? m_BlockPieces[index].data() : nullptr;
    }
    const S_TERRAIN_PIECE* ResolveTerrainPiece(const S_FIELD_BLOCK_ENTRY& entry) const override
    {
        // The sign is tested before the cast, because a negative offset would turn into a huge
        // size_t. With two pieces, offset 7 gives null, which is how a test produces an unresolved
        // piece.
        return entry.nOffset >= 0 && static_cast<size_t>(entry.nOffset) < m_Pieces.size() ? &m_Pieces[entry.nOffset]
                                                                                          : nullptr;
    }
    int32_t GetLiveCount(int32_t which) const override { return m_anLive[which & 1]; }

    std::vector<IFieldModel*> m_Objects;
    uint32_t m_nScenery = 0;
    std::vector<std::vector<S_FIELD_BLOCK_ENTRY>> m_BlockPieces;
    std::vector<S_TERRAIN_PIECE> m_Pieces;
    int32_t m_anLive[2] = {0, 0};
};

// One queue draw: which queue, which range, the near and far planes of its camera, and whether
// depth writes were on.
struct S_DRAW_RECORD {
    // DrawRange fills this record by position in braces, so the order of the members must match
    // the order there.
    int nQueue;
    bool bAlpha;
    float fNear;
    float fFar;
    bool bDepthWrite = true;
};

class FakeHost;

// A queue whose frame runs from one Begin to the next: End closes it to further parts but keeps
// the collected ones for DrawRange. Begin empties m_Frame, while m_Kinds and m_Drawn go on growing
// over the frames.
class RecordingQueue : public IMapQueue {
public:
    RecordingQueue(FakeHost& host, int index, int32_t entries, int32_t items)
        : m_Host(host), m_nIndex(index), m_nEntries(entries), m_nItems(items)
    {
    }
    bool Begin(int32_t itemLimit) override
    {
        // A second Begin without an End is refused before anything changes, so the open frame
        // keeps its parts.
        if (m_bOpen)
            return false;
        m_bOpen = true;
        // The smaller of the two limits applies: a limit of 100 on a queue of 64 items allows 64.
        // A limit of 0 still opens the queue, but Push then refuses each part.
        m_nAllowance = itemLimit > m_nItems ? m_nItems : itemLimit;
        m_Frame.clear();
        m_nUsed = 0;
        m_bFrameDrawn = false;
        return true;
    }
    int32_t Push(const S_FIELD_MODEL_PART& part, uint32_t, int32_t itemKind, int32_t) override
    {
        if (!m_bOpen || m_nAllowance <= 0)
            return 0;
        --m_nAllowance;
        m_Frame.push_back(&part);
        m_Kinds.push_back(itemKind);
        // A part costs one item of the allowance whatever its size, but counts its primitive
        // groups as used entries: a part of 3 groups lowers the allowance by 1 and raises the use
        // by 3. The entry capacity is not checked here.
        m_nUsed += static_cast<int32_t>(part.nPrimitiveGroups);
        return 1;
    }
    void End() override { m_bOpen = false; }
    bool IsOpen() const override { return m_bOpen; }
    int32_t GetEntryCapacity() const override { return m_nEntries; }
    int32_t GetUsedEntries() const override { return m_nUsed; }
    void DrawRange(bool alpha) override;
    void Release() override { m_bOpen = false; }

    FakeHost& m_Host;
    int m_nIndex;
    int32_t m_nEntries;
    int32_t m_nItems;
    int32_t m_nAllowance = 0;
    int32_t m_nUsed = 0;
    bool m_bOpen = false;
    bool m_bFrameDrawn = false;
    std::vector<const S_FIELD_MODEL_PART*> m_Frame;
    std::vector<int32_t> m_Kinds;
    // Parts drawn over all frames (each part once per frame, whichever range comes first).
    std::vector<const S_FIELD_MODEL_PART*> m_Drawn;
};

class FakeHost : public IFieldDrawHost, public IMapStateSink {
public:
    FakeHost()
    {
        m_Camera.Setup(S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f}, S_VECTOR4{0.0f, 0.0f, -1.0f, 1.0f},
                       S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.8f, 10.0f, 40000.0f, 1.0f, 1.0f);
    }

    qel2::CCamera* GetCamera(int32_t slot) override { return slot == 0 ? &m_Camera : nullptr; }
    IMapStateSink& GetStates() override { return *this; }
    void ReleaseWaterTextures() override { m_Log.push_back("water textures released"); }
    IFieldScene& GetScene() override { return m_Scene; }

    std::unique_ptr<IMapQueue> CreateQueue(int32_t index, int32_t, int32_t entries, int32_t items) override
    {
        auto queue = std::make_unique<RecordingQueue>(*this, index, entries, items);
        // The caller owns the queue; this pointer only lets a test look into it and dangles once
        // the owner destroys it. The index is not masked, so it must be below kMapQueueSlots.
        m_apQueues[index] = queue.get();
        return queue;
    }
    bool AcquireSceneContext() override { return m_bContext; }
    void ReleaseSceneContext() override {}
    bool BeginView(const qel2::CCamera& camera) override
    {
        m_fViewNear = camera.fNear;
        m_fViewFar = camera.fFar;
        return true;
    }
    void EndView() override {}
    void RestoreDefaultStates() override
    {
        ++m_nRestores;
        // Turns depth writes back on without a log line, so the log holds only the explicit
        // SetDepthWrite calls.
        m_bDepthWrite = true;
    }
    qel2::CShader* GetTableShader(int32_t slot) override
    {
        // The slot is noted even when no shader is returned. The result is the address of an int,
        // good only for comparing and passing on; the mask makes slot 65 share the handle of slot
        // 1.
        m_TableSlots.push_back(slot);
        return m_bShaders ? reinterpret_cast<qel2::CShader*>(&m_anShaderHandles[slot & 63]) : nullptr;
    }
    void SetViewShader(int32_t viewSlot, qel2::CShader* shader) override { m_apView[viewSlot & 31] = shader; }
    qel2::CShader* GetViewShader(int32_t viewSlot) override { return m_apView[viewSlot & 31]; }
    void SetSceneryTransforms(const qel2::CCamera& camera) override { m_fSceneryFar = camera.fFar; }
    void AdvanceShaderTime(float step) override { m_fShaderTime += step; }
    void AdvanceWaterClocks(float step) override { m_fWaterTime += step; }
    void UpdateSoundEffectPoint(S_SOUND_EFFECT_POINT&) override {}

    bool CreateTerrainResources() override { return true; }
    void ReleaseTerrainResources() override {}
    uint32_t BeginLayerShader(int32_t tableSlot, int32_t pass, const qel2::CCamera&) override
    {
        m_Log.push_back("terrain pass " + std::to_string(pass) + " slot " + std::to_string(tableSlot));
        return m_bShaders ? 1 : 0;
    }
    void BeginLayerPass(uint32_t) override {}
    void EndLayerPass() override {}
    void RestoreLayerEntry() override {}
    void EndLayerShader() override {}
    void BindTerrainStream(const S_TERRAIN_STREAM&) override {}
    void DrawTerrainLayer(const S_TERRAIN_LAYER& layer, const S_MATRIX44&) override
    {
        // A layer is known by its start index alone, so the layers of a test piece need different
        // ones.
        m_Layers.push_back(layer.nStartIndex);
    }

    void SetClockwiseCulling() override {}
    void SetAlphaTest(bool) override {}
    void SetBlending(bool) override {}
    void SetDepthWrite(bool on) override
    {
        m_bDepthWrite = on;
        m_Log.push_back(on ? "depth writes on" : "depth writes off");
    }
    void SetDepthFunc(uint32_t) override {}
    void SetAlphaFunc(uint32_t, uint32_t) override {}
    void SetColourWrite(bool colour, bool) override { m_Log.push_back(colour ? "colour on" : "colour off"); }

    qel2::CCamera m_Camera;
    FakeScene m_Scene;
    bool m_bContext = true;
    bool m_bShaders = true;
    int m_anShaderHandles[64] = {};
    qel2::CShader* m_apView[32] = {};
    RecordingQueue* m_apQueues[kMapQueueSlots] = {};
    std::vector<int32_t> m_TableSlots;
    std::vector<S_DRAW_RECORD> m_Draws;
    std::vector<std::string> m_Log;
    std::vector<uint32_t> m_Layers;
    int m_nRestores = 0;
    bool m_bDepthWrite = true;
    float m_fViewNear = 0.0f;
    float m_fViewFar = 0.0f;
    float m_fSceneryFar = 0.0f;
    float m_fShaderTime = 0.0f;
    float m_fWaterTime = 0.0f;
};

// Defined after FakeHost because it needs the host's members. Drawing the opaque and then the
// alpha range of one frame adds two records to m_Draws but adds the frame's parts to m_Drawn once.
inline void RecordingQueue::DrawRange(bool alpha)
{
    m_Host.m_Draws.push_back({m_nIndex, alpha, m_Host.m_fViewNear, m_Host.m_fViewFar, m_Host.m_bDepthWrite});
    if (!m_bFrameDrawn)
        m_Drawn.insert(m_Drawn.end(), m_Frame.begin(), m_Frame.end());
    m_bFrameDrawn = true;
}

} // namespace field_fixtures
