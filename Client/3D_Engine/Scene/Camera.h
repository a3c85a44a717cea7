#pragma once
// The engine camera: the camera record (eye, target, up, the four derived matrices, clip range,
// field of view, aspect, roll and the orthographic option) with lazy matrix rebuilding.
#include <cstddef>
#include <cstdint>

#include "Client/3D_Engine/Scene/ModelAttachment.h"
#include "Client/3D_Engine/Math/VectorTypes.h"

namespace qel2 {

// The camera record. Scene views and the effect display list copy it whole, so its field order
// and widths are fixed.
struct S_CAMERA {
    S_VECTOR4 vEye;              // +0   position; w goes into row 3 of the camera's world matrix
    S_VECTOR4 vTarget;           // +16  point looked at
    S_VECTOR4 vUp;               // +32  up direction of the look-at
    S_MATRIX44 mLookAt;          // +48  right-handed look-at, no roll
    S_MATRIX44 mView;            // +112 look-at with the roll applied
    S_MATRIX44 mProjection;      // +176 perspective or orthographic
    S_MATRIX44 mViewProjection;  // +240 view x projection
    float fNear;                 // +304 near clip distance
    float fFar;                  // +308 far clip distance
    float fFov;                  // +312 vertical field of view, radians
    float fAspect;               // +316 width / height
    float fRoll;                 // +320 rotation about the viewing axis; 0 = none
    float fOrthoZoom;            // +324 divisor of the orthographic projection's w
    int32_t nOrthographic;       // +328 0 = perspective, else orthographic
    float fSetupScale;           // +332 kept from Setup's last argument; not read here
};
static_assert(offsetof(S_CAMERA, mLookAt) == 48, "three vectors first");
static_assert(offsetof(S_CAMERA, fNear) == 304, "scalars follow the four matrices");
static_assert(sizeof(S_CAMERA) == 336, "the camera record is copied whole");

// The engine camera. Setters only store and mark the view or the projection dirty; Update
// rebuilds what is dirty or forced. Game code may also write the record's fields directly
// (eye, target, near, far) and then call Update with forcing.
class CCamera : public IModelAttachment, public S_CAMERA {
public:
    // Orthographic flag 0 and nothing dirty; give the camera Setup or Set before its first Update.
    CCamera();
    // Copies the whole record and marks both matrices dirty, so the next Update recomputes them
    // from the copied values.
    explicit CCamera(const S_CAMERA& record);
    CCamera(const CCamera& other);
    CCamera& operator=(const CCamera& other) = default;
    ~CCamera() override = default;

    // Stores eye, target, up (all four words each) and the five values; marks both dirty.
    void Set(const S_VECTOR4& eye, const S_VECTOR4& target, const S_VECTOR4& up, float roll,
             float fov, float zn, float zf, float aspect);
    // Orthographic zoom 1, Set, keeps scale, then rebuilds both matrices.
    void Setup(const S_VECTOR4& eye, const S_VECTOR4& target, const S_VECTOR4& up, float roll,
               float fov, float zn, float zf, float aspect, float scale);
    void SetFov(float fov);
    void SetAspect(float aspect);
    void SetClipRange(float zn, float zf);
    void SetNearFar(float zn, float zf) { SetClipRange(zn, zf); }

    // Rebuilds the view when dirty or forced, the projection likewise, and then the
    // view-projection; true when anything was rebuilt.
    bool Update(bool forceView, bool forceProjection);
    void BuildView();
    void BuildProjection();

    bool IsViewDirty() const { return m_nViewDirty != 0; }
    bool IsProjectionDirty() const { return m_nProjectionDirty != 0; }
    // The inverse of the (rigid) view: transposed rotation, row 3 = the eye as stored.
    S_MATRIX44* GetWorldMatrix(S_MATRIX44* out) const;

    // Attachment slots; the node index is ignored.
    S_MATRIX44* GetNodeMatrix(int32_t node, S_MATRIX44* out) override;
    S_MATRIX44* GetNodeInverseMatrix(int32_t node, S_MATRIX44* out) override;
    S_MATRIX44* TransformByNode(int32_t node, S_MATRIX44* out, const S_MATRIX44& local) override;
    S_MATRIX44* GetNodeRestMatrix(int32_t node, S_MATRIX44* out) override;
    // Null: the camera keeps no world matrix to point to.
    const S_MATRIX44* FindNodeMatrix(int32_t node) override;

protected:
    uint8_t m_nViewDirty;
    uint8_t m_nProjectionDirty;
};

}  // namespace qel2
