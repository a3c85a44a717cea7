#pragma once
// One draw host's scene view: the scene context it takes from the graphics task's cache under
// its key (counted, since a new module is made before the one it replaces goes), the queue view
// over the current device with the host's shader slots, and the scene opened with the world's
// lights and fog of this frame's shading record.
#include <cstdint>
#include <memory>
#include <vector>

#include "Client/Data/Resources/ResourceRef.h"

namespace qel2 {
class CCamera;
class CSceneContext;
class CShader;
} // namespace qel2
class CQueueDrawView;
class CRenderQueue;

class CSceneQueueView {
public:
    CSceneQueueView(int32_t contextKey, int slotCount);
    ~CSceneQueueView();
    CSceneQueueView(const CSceneQueueView&) = delete;
    CSceneQueueView& operator=(const CSceneQueueView&) = delete;

    // Takes the cached context on the first use and counts every user.
    bool AcquireContext();
    // The last user's release closes the scene, drops the view and the slots' shaders (the view
    // holds references on them: they go while the device still exists) and the context.
    void ReleaseContext();
    // Releases whatever is held, however many users there are.
    void ReleaseAll();
    bool HasContext() const { return m_Context.Get() != nullptr; }

    // The view for the current device and shader state manager; made again when either changed.
    CQueueDrawView* GetView();
    void SetShader(int32_t slot, qel2::CShader* shader);
    qel2::CShader* GetShader(int32_t slot) const;

    // Opens the scene with the host's context and gives the view the fog and that context.
    bool Begin(const qel2::CCamera& camera);
    // Opens the scene with another context (the view is not used).
    bool BeginWith(const qel2::CCamera& camera, qel2::CSceneContext& context);
    void End();
    bool IsOpen() const { return m_bOpen; }

    // Draws a queue's opaque or alpha range into the view, when there is one.
    static void DrawRange(CQueueDrawView* view, CRenderQueue& queue, bool alpha);

private:
    int32_t m_nContextKey;
    CResourceRef m_Context = {};
    int32_t m_nUsers = 0;
    std::vector<qel2::CShader*> m_Shaders;
    std::unique_ptr<CQueueDrawView> m_pView;
    bool m_bOpen = false;
};
