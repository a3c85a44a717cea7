#pragma once
// The actor task (4, 4): owns one visual model per shown actor under the actor's id, creates,
// changes and removes them on task messages, and once per frame measures them against the
// current camera, culls, advances and lists them (nearest first, capped, with two detail flags
// each). It answers picks along a screen ray and serves the models to other code through the
// actor-model seam (installed by the game set-up).
#include <cstdint>
#include <map>
#include <vector>

#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/Models/ActorModels.h"
#include "Client/Actor/Looks/BodyShapeTables.h"
#include "Client/Actor/Looks/LookTables.h"
#include "Client/Data/GameTableSet.h"
#include "Client/Base/StateTask.h"

class CActor;
class IFileDataManager;

// A pick's result: actor id and hit point (w 1).
struct S_PICK_HIT {
    int32_t nId = 0;
    S_VECTOR4 vPoint = {0.0f, 0.0f, 0.0f, 1.0f};
};

constexpr uint32_t kActorScratchBytes = 0x200000;
constexpr uint32_t kDefaultDrawCap = 500;
constexpr int32_t kHeldAsideModelId = 0x4000;
constexpr int kMaxPicks = 10;

// Ids 256 to 16385 are special models: never culled by range, never picked, full detail.
inline bool IsSpecialModelId(int32_t id)
{
    return id >= 256 && id <= 16385;
}

class CActorTask : public CStateTask, public IActorModels, public IActorLookTables {
public:
    CActorTask();
    ~CActorTask() override;
    CActorTask(const CActorTask&) = delete;
    CActorTask& operator=(const CActorTask&) = delete;

    void OnDestroy() override;
    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    // Loads the model data set and the body-shape tables from the files, then applies the range
    // option to the draw cap; false when the model data could not be loaded (the task goes on
    // without them; without body-shape tables no body is shaped).
    bool LoadData(IFileDataManager* files);
    void SetDrawCap(uint32_t n) { m_nDrawCap = n; }
    uint32_t GetDrawCap() const { return m_nDrawCap; }
    bool IsModelDataLoaded() const { return m_bModelDataLoaded; }
    const std::vector<CActorModel*>& GetDrawList() const { return m_DrawList; }
    size_t GetModelCount() const { return m_Models.size(); }
    const S_RENDER_SCRATCH& GetScratch() const { return m_Scratch; }

    // Null for id 0, an unknown id and a released model.
    CActorModel* FindActorModel(int32_t id) const;
    // The model under the own player's id, released or not; null without one.
    CActorModel* FindPlayerModel() const;
    // Takes ownership of a model under its actor id (tests and the create messages); false
    // when the id already has a model.
    bool InsertModel(CActorModel* model);

    // Kind-3 commands by sub-id; 1 success, 0 failure.
    int OnModelCommand(const S_TASK_MESSAGE& msg);
    // Empties the draw list, deletes every model and tells each actor's holder.
    void ReleaseAllModels();

    // The per-frame pass with an explicit frame time (UpdateState uses the clock's).
    void RunFrame(float dt);

    int32_t PickModel(const S_VECTOR4& screenPoint, const S_VECTOR4& direction, int32_t& id, S_VECTOR4& point) const;
    int32_t PickModels(const S_VECTOR4& screenPoint, const S_VECTOR4& direction, int32_t ids[kMaxPicks],
                       uint32_t& count, S_VECTOR4 points[kMaxPicks]) const;
    int32_t TestModelPick(const S_VECTOR4& screenPoint, const S_VECTOR4& origin, const S_VECTOR4& direction,
                          CActorModel& model, S_PICK_HIT& out) const;

    // IActorLookTables: the model data set once loaded, the body-shape tables once loaded.
    const CGameTableSet* GetTableSet() const override { return m_bModelDataLoaded ? &m_ModelData : nullptr; }
    const CBodyShapeTables* GetBodyShapes() const override { return m_bBodyShapesLoaded ? &m_BodyShapes : nullptr; }

    // IActorModels
    bool FindModel(int32_t actorId, S_ACTOR_MODEL_POSE& pose) const override;
    bool GetModelPosition(int32_t actorId, S_VECTOR4& position) const override;
    // The key times of the motion entry the model plays (none for a model without one) and the
    // length of the motion its controller plays.
    bool GetCurrentMotionTiming(int32_t actorId, S_MOTION_TIMING& timing) const override;
    // The key times of the first entry of the model's motion set for the motion.
    bool FindMotionTiming(int32_t actorId, int32_t group, int32_t id, int32_t variant,
                          S_MOTION_TIMING& timing) const override;

private:
    int CreateCharacterModel(const S_TASK_MESSAGE& msg);
    int CreateObjectModel(const S_TASK_MESSAGE& msg);
    int RemoveModel(int32_t id, int32_t fade);
    int RefreshPlayerModel(int32_t id);
    int ApplyItemVisual(const S_TASK_MESSAGE& msg);
    void UnlinkModels(CActorModel& model);
    void DeleteModel(std::map<int32_t, CActorModel*>::iterator it);
    void UpdateRangeVisibility();
    void UpdateFrustumVisibility();
    void UpdateCueAndFootsteps();
    void BuildDrawList(CActorModel*& heldAside);
    // The models in id order, rebuilt after the map changed (the frame's passes walk it).
    const std::vector<CActorModel*>& ModelsInOrder();
    void ApplyDrawCap();
    // Orders the draw list nearest first, keeping the list order among equal distances.
    void SortDrawList();

    std::map<int32_t, CActorModel*> m_Models;
    std::vector<CActorModel*> m_Order;
    bool m_bOrderStale = true;
    uint8_t* m_pScratchBuffer = nullptr;
    S_RENDER_SCRATCH m_Scratch;
    CActorModelDataSet m_ModelData;
    bool m_bModelDataLoaded = false;
    CBodyShapeTables m_BodyShapes;
    bool m_bBodyShapesLoaded = false;
    std::vector<CActorModel*> m_DrawList;
    std::vector<CActorModel*> m_Dropped;
    // The draw-list sort's working entries, kept between frames.
    std::vector<uint64_t> m_SortEntries;
    std::vector<uint64_t> m_SortSwap;
    std::vector<CActorModel*> m_SortModels;
    uint32_t m_nDrawCap = kDefaultDrawCap;
};

extern CActorTask g_ActorTask;

// Once during the task-tree build: the range option reaches the draw cap from now on, and the
// model data set is loaded (the task goes on without it); false when it could not be loaded.
bool PrepareActorTask(IFileDataManager* files);

// Whether the on-screen name rectangles of the actor's name plate hold the screen point (x, y)
// in pixels; the overlay that draws the names answers, installed by game set-up (null: none).
using PFN_NAME_HIT_TEST = bool (*)(int32_t x, int32_t y, int32_t actorId);
void SetModelNameHitTest(PFN_NAME_HIT_TEST test);

// Places an actor's model on the terrain (character make): 1 for id 0 or once placed, 0
// without a model.
int32_t PlaceActorModel(int32_t id, const S_VECTOR4& position, const S_VECTOR4& direction);
// The actor of an id as the game state finds it (the replayed player's id maps to the own id).
CActor* FindActorForModel(int32_t id);
// The first hit of a ray with a pick shape (box or ellipsoid, the nearest surface point ahead of
// the origin, the origin itself inside a box); false on a miss or for a shape of kind 2.
bool IntersectPickShape(const S_PICK_SHAPE& shape, const S_VECTOR4& origin, const S_VECTOR4& direction,
                        S_VECTOR4& hit);
