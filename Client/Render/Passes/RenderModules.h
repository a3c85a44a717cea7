#pragma once
// What the scene render task asks of each kind of render module. The world-drawing code of each
// kind derives from these; the modules reach the device, scene, engine system and shader table
// through the graphics task.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"
#include "Client/Render/Passes/RenderModuleFactory.h"

class CFieldRenderModule;

class CSkyModule : public CRenderModule {
public:
    virtual bool Create() = 0;
    virtual void Draw(int32_t cameraSlot) = 0;
    virtual void DrawMoon(int32_t cameraSlot) = 0;
    // The sun glow alone (writeColour 0: only alpha is written), for passes other than the sky's.
    virtual int DrawSunGlow(int32_t cameraSlot, int32_t writeColour)
    {
        (void)cameraSlot, (void)writeColour;
        return 0;
    }
    // Replaces the cloud renderer when its kind differs from the one asked for.
    virtual int ApplyCloudQuality(int32_t highQuality)
    {
        (void)highQuality;
        return 0;
    }
};

// The actor module's three variants differ only in the shaders they bind.
enum EActorModuleVariant : int32_t {
    ACTOR_VARIANT_SM2 = 0,   // vertex and pixel shader level 3
    ACTOR_VARIANT_FIXED = 1, // fixed function
    ACTOR_VARIANT_SM3 = 2,   // level 5 with high quality
};

class CActorRenderModule : public CRenderModule {
public:
    virtual bool Init() = 0;
    virtual void DrawPass(int32_t pass, int32_t cameraSlot) = 0;
    // Draws one actor for the camera of a slot (the character preview).
    virtual int DrawActorInSlot(int32_t actorId, int32_t cameraSlot) = 0;
    virtual void Release() = 0;
};

class CEffectRenderModule : public CRenderModule {
public:
    virtual bool Init() = 0;
    virtual void Draw(int32_t cameraSlot) = 0;
    virtual void Release() {}
};

class CMarkerRenderModule : public CRenderModule {
public:
    virtual bool Init() = 0;
    // The target, selection, ground-point and head markers, in this order.
    virtual void DrawMarkers(int32_t cameraSlot) = 0;
    virtual void Release() = 0;
    // Queues a head marker of a type (1..4) at a point for the next draw; false (nothing queued)
    // for other types.
    virtual bool AddHeadMarker(int32_t markerType, const S_VECTOR4& position)
    {
        (void)position;
        return markerType >= 1 && markerType <= 4;
    }
};

enum EShadowMode : int32_t {
    SHADOW_MODE_MAP = 1,
    SHADOW_MODE_BLOB = 2,
};

// The shadow-map module (mode 1) and the blob shadows (mode 2) share this interface; what a
// mode does not need answers success and does nothing.
class CShadowModule : public CRenderModule {
public:
    explicit CShadowModule(int32_t mode) : m_nMode(mode) {}
    int32_t GetMode() const { return m_nMode; }
    virtual bool Init() { return true; }
    // The caster pass of the shadow map, the blob pass of the blob shadows.
    virtual bool Draw(int32_t cameraSlot, CActorRenderModule* actors, CFieldRenderModule* field)
    {
        (void)cameraSlot, (void)actors, (void)field;
        return true;
    }
    virtual void Release() {}
    virtual void FillEmptyTexels(int32_t cameraSlot) { (void)cameraSlot; }
    virtual bool CreateTarget() { return true; }
    virtual void ReleaseTarget() {}
    virtual void SetMapperBias(float value) { (void)value; }

private:
    int32_t m_nMode;
};

// The reflection and refraction images the water surfaces sample.
class CWaterReflectionModule : public CRenderModule {
public:
    // A null actor module draws the reflection without actors.
    virtual void RenderReflection(int32_t cameraSlot, CSkyModule* sky, CActorRenderModule* actors,
                                  CFieldRenderModule* field) = 0;
    virtual void RenderRefraction(int32_t cameraSlot, CSkyModule* sky, CActorRenderModule* actors,
                                  CFieldRenderModule* field) = 0;
    // A small reflection cleared to one colour (0xAARRGGBB).
    virtual void FillFlatReflection(uint32_t argb) = 0;
    // Gives back the targets rendered this frame.
    virtual void ReleaseTargets() = 0;
};

class CWaterStepModule : public CRenderModule {
public:
    virtual bool Setup() = 0;
};

// Name plates and floating texts over the world.
class CWorldOverlay : public CRenderModule {
public:
    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool on) { m_bVisible = on; }
    virtual void Draw(int32_t cameraSlot) = 0;

private:
    bool m_bVisible = true;
};

// Where the scene render task gets its modules: the factory table by default; tests install
// their own.
class IRenderModuleSource {
public:
    virtual ~IRenderModuleSource() = default;
    // A module of a factory type (null when none fits the device).
    virtual CRenderModule* CreateModule(int32_t type) = 0;
    virtual CShadowModule* CreateBlobShadow() = 0;
    virtual CWorldOverlay* CreateOverlay() = 0;
};

IRenderModuleSource& GetFactoryModuleSource();
// The actor module draws the actor task's models, which live above this layer: the game installs
// its maker at set-up (null: the factory makes none).
void SetActorModuleCreator(CRenderModule* (*create)(EActorModuleVariant variant));
// The marker module draws over the actor task's models: the game installs its maker at set-up
// (null: the factory makes none).
void SetMarkerModuleCreator(CRenderModule* (*create)(bool fixedFunction));
// The shadow modules draw the actor task's models: the game installs their makers at set-up
// (null: the factory makes none).
void SetShadowModuleCreators(CRenderModule* (*createMap)(), CShadowModule* (*createBlob)());
// The effect module draws the effect-command task's effects, which live above this layer: the
// game installs its maker at set-up (shaders: the shader-level-3 row; null: the factory makes none).
void SetEffectModuleCreator(CRenderModule* (*create)(bool shaders));
// The world overlay is drawn with the UI above this layer: the game installs its maker at set-up
// (null: the factory makes none).
void SetWorldOverlayCreator(CWorldOverlay* (*create)());
