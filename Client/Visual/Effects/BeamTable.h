#pragma once
// The beams between actors, one per ordered pair of source and target: made and removed by
// command 45, moved onto their actors' points and animated every frame, removed when an actor,
// its model or its point is gone or when a character stops channelling, and drawn by the effect
// render module after the effect lists.
#include <cstdint>
#include <map>
#include <memory>

#include "Client/Base/TaskMessage.h"
#include "Client/Visual/Effects/BeamEffect.h"

class CAttachmentPointMap;
class CEffectCommandTask;
class IBeamGraphics;
class IEffectActors;
namespace qel2 {
class CCamera;
class CDX9GraphicsDevice;
} // namespace qel2

// The block command 45 points at, as its senders write it.
struct S_BEAM_COMMAND_BLOCK {
    int32_t nSourceId;       // +0
    int32_t nTargetId;       // +4
    int32_t nKindDefinition; // +8
    int32_t nExtraDefinition;// +12 0: none
    int32_t nSourcePointSet; // +16
    int32_t nTargetPointSet; // +20
    float fDelay;            // +24 seconds
    int32_t nAdd;            // +28 0: remove
};
static_assert(sizeof(S_BEAM_COMMAND_BLOCK) == 32, "the beam block is eight words");

class CBeamTable {
public:
    using TargetMap = std::map<int32_t, std::unique_ptr<CBeamEffect>>;
    using SourceMap = std::map<int32_t, std::unique_ptr<TargetMap>>;

    explicit CBeamTable(const CAttachmentPointMap& points) : m_pPoints(&points) {}
    ~CBeamTable() { DestroyAllBeams(); }
    CBeamTable(const CBeamTable&) = delete;
    CBeamTable& operator=(const CBeamTable&) = delete;

    // Where beams take their effects, actors and renderer from (the program's by default).
    void SetTask(CEffectCommandTask* task) { m_pTask = task; }
    void SetActors(IEffectActors* actors) { m_pActors = actors; }
    void SetGraphics(IBeamGraphics* graphics) { m_pGraphics = graphics; }

    // Command 45; false for any other.
    bool OnCommand(const S_TASK_MESSAGE& msg);
    void AddBeam(int32_t sourceId, int32_t sourcePointSet, int32_t targetId, int32_t targetPointSet,
                 int32_t kindDefinition, int32_t extraDefinition, float delay);
    void RemoveBeam(int32_t sourceId, int32_t targetId);
    void UpdateBeams(float dt);
    void DrawBeams(qel2::CDX9GraphicsDevice* device, const qel2::CCamera& camera);
    void DestroyAllBeams();

    const SourceMap& GetSources() const { return m_Beams; }
    const CBeamEffect* Find(int32_t sourceId, int32_t targetId) const;
    size_t GetBeamCount() const;

private:
    // Whether the state words of two characters end their beam: either word with its bits 0x300
    // at 0x100, or the source's without bit 0x20000000.
    static bool StateEndsBeam(uint32_t sourceState, uint32_t targetState);
    CEffectCommandTask& Task() const;
    IEffectActors& Actors() const;
    IBeamGraphics& Graphics() const;

    SourceMap m_Beams;
    const CAttachmentPointMap* m_pPoints;
    CEffectCommandTask* m_pTask = nullptr;
    IEffectActors* m_pActors = nullptr;
    IBeamGraphics* m_pGraphics = nullptr;
};
