#pragma once
// The world overlay: everything written over the 3D view at actors' positions, once a frame
// after the world is drawn. Other characters' names with their emblem icons, named objects'
// names, the combat numbers and result icons and the chat balloons of the floating text store,
// then the benchmark's frame counter. Everything goes through the UI renderer in screen pixels,
// with the depth test on so that names and texts hide one another by their projected depth.
#include <cstdint>
#include <vector>

#include "Client/Render/Passes/RenderModules.h"
#include "Client/UI/UIPoint.h"
#include "Client/Visual/Overlay/OverlayWorld.h"

struct S_FLOATING_TEXT;
class CFloatingTexts;

// Projects a world point to screen pixels of a width x height back buffer: out x, y in pixels
// and z the projected depth; false behind the camera or when the point cannot be divided out.
bool ProjectToScreen(S_VECTOR4& out, const S_VECTOR4& point, const S_MATRIX44& view, const S_MATRIX44& projection,
                     int width, int height);

// Where a drifting or rising text stands at life c, how large and how faded.
struct S_TEXT_MOTION {
    float fX = 0.0f;
    float fY = 0.0f;
    float fScale = 1.0f;
    float fColourFactor = 1.0f;  // R, G and B scaled by this
    int32_t nAlpha = -1;         // -1: the text's own alpha
};
// Display kinds 1 and 2 (and the icons 5 to 7, which ignore the scale): along direction d.
S_TEXT_MOTION ComputeDrift(float c, float x, float y, int32_t direction);
// Kinds 9 and, with large set, 10.
S_TEXT_MOTION ComputeRising(float c, float x, float y, bool large);

class CGameWorldOverlay : public CWorldOverlay {
public:
    static constexpr float kNameSize = 14.0f;

    CGameWorldOverlay(IOverlayWorld* world, CFloatingTexts& texts);

    // 1 drawn or nothing to draw, 0 when the camera or the renderer was missing.
    int32_t DrawFrame(int32_t cameraSlot);
    void Draw(int32_t cameraSlot) override { DrawFrame(cameraSlot); }

    // Object names are drawn only while this is not 1; it is 1 from creation and nothing
    // changes it.
    void SetSecondFlag(int32_t flag) { m_nSecondFlag = flag; }
    // The UI image number of a character's emblem icon; 0 for none.
    int32_t GetNameIcon(const S_OVERLAY_CHARACTER& character) const;

private:
    void DrawCharacterName(const S_OVERLAY_CAMERA& camera, int32_t actorId, const S_OVERLAY_CHARACTER& c);
    void DrawNameIcon(int32_t image, float left, float top, float depth, uint8_t alpha);
    void DrawObjectName(const S_OVERLAY_CAMERA& camera, const S_OVERLAY_OBJECT& object);
    void DrawFloatingTexts(float dt);
    void DrawDriftNumber(const S_FLOATING_TEXT& e, float x, float y, float z);
    void DrawDriftIcon(const S_FLOATING_TEXT& e, int32_t image, float x, float y, float z);
    void DrawRisingNumber(const S_FLOATING_TEXT& e, float x, float y, float z, bool large);
    void DrawReservedBalloons(float dt);
    void DrawBalloon(const S_FLOATING_TEXT& e, CColor32 textColour);

    IOverlayWorld* m_pWorld;
    CFloatingTexts& m_Texts;
    int32_t m_nSecondFlag = 1;
    std::vector<int32_t> m_ActorIds;
};

// The overlay the scene render task's factory makes, over the game's world and floating texts.
CWorldOverlay* CreateWorldOverlay();
void SetOverlayWorld(IOverlayWorld* world);
