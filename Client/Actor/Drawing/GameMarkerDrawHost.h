#pragma once
// The marker module's host in the running program: the nine marker models with their motions,
// a scene context of its own, the shared pose buffer and a small render queue; the targets,
// actors and models come from the installed actor world and the actor task, the cameras from
// the field host. Each marker is posed, placed and drawn alone.
#include <cstdint>
#include <memory>
#include <vector>

#include "Client/Actor/Drawing/MarkerRenderModule.h"
#include "Client/Actor/Models/ModelAttachment.h"
#include "Client/Data/Resources/ResourceRef.h"
#include "Client/Render/Passes/RenderQueue.h"

namespace qel2 {
class CSceneContext;
} // namespace qel2
class CQueueDrawView;

// The file group of the marker motions (numbers 0x32..0x3A within it). They live with the
// other motions (0x0103xxxx), not in the texture group (0x0102xxxx), so that no marker motion
// can be taken for a texture.
constexpr int32_t kMarkerMotionGroup = 0x01030000;
constexpr int32_t kMarkerModelGroup = 0x01010000;
// A marker model's texture is the texture file of the model's number.
constexpr int32_t kMarkerTextureGroup = 0x01020000;

struct S_MARKER_FILES {
    int32_t nModel; // low 16 bits of the model file id
    int32_t nMotion; // low 16 bits of the motion file id
};
// The model and motion of each marker instance 0..8.
extern const S_MARKER_FILES kMarkerFiles[MARKER_INSTANCE_COUNT];

class CGameMarkerDrawHost : public IMarkerHost {
public:
    // The bytes of pose buffer per node of the largest marker model.
    static constexpr uint32_t kPoseBytesPerNode = 320;

    // fixedFunction selects the markers' fixed-function material shader (table slot 37)
    // instead of the shader-model-2 one (36).
    explicit CGameMarkerDrawHost(bool fixedFunction);
    ~CGameMarkerDrawHost() override;
    CGameMarkerDrawHost(const CGameMarkerDrawHost&) = delete;
    CGameMarkerDrawHost& operator=(const CGameMarkerDrawHost&) = delete;

    bool LoadMarkers() override;
    void ReleaseMarkers() override;
    bool IsMarkerLoaded(int32_t instance) override;
    void DrawMarker(int32_t instance, const S_MATRIX44& matrix, int32_t lights, int16_t stateValue,
                    int32_t cameraSlot) override;
    bool GetCameraEye(int32_t cameraSlot, S_VECTOR4& eye) override;
    const S_TARGET* GetTarget(int which) override;
    CActor* FindActor(int32_t id) override;
    bool GetCharacterMarkerPoint(int32_t id, S_VECTOR4& point) override;
    bool GetObjectBoxHeight(const CActor& actor, float& height) override;
    bool GetPendingGroundPoint(S_VECTOR4& point) override;
    float GetFrameDelta() override;

    // The view shader slot 0 gets the markers' material shader; false when the table lacks it.
    bool BindMarkerShader();
    // Markers drawn since the host was made (each one queued and drawn alone).
    int32_t GetDrawnCount() const { return m_nDrawn; }

private:
    struct S_MARKER_MODEL {
        CModelAttachment body;
        CResourceRef motion;
        float fTime = 0.0f;
    };

    void LoadLights(int32_t lights);

    bool m_bFixedFunction;
    S_MARKER_MODEL m_aModels[MARKER_INSTANCE_COUNT];
    qel2::CSceneContext* m_pContext = nullptr;
    std::vector<uint8_t> m_PoseBuffer;
    CRenderQueue m_Queue;
    bool m_bQueueReady = false;
    std::unique_ptr<CQueueDrawView> m_pView;
    int32_t m_nDrawn = 0;
};

// The game's marker module of a shader variant (fixed function or not), made against a host of
// its own and not yet initialised (Init); null when out of memory. The game set-up hands it to
// the render-module factory.
CRenderModule* CreateGameMarkerModule(bool fixedFunction);
