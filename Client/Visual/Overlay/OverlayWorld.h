#pragma once
// What the world overlay reads of the actors, the cameras and the benchmark around it. The game
// answers through its actor map, actor models and camera task; tests put their own.
#include <cstdint>
#include <vector>

#include "Client/3D_Engine/Math/VectorTypes.h"

// A character as its name plate needs it.
struct S_OVERLAY_CHARACTER {
    int32_t nHasModel = 0;       // the model exists and is in view
    float fAlpha = 0.0f;         // the model's fade alpha, 0..1
    S_VECTOR4 vLabelPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t nRaise = 0;          // the label point asks for the name to stand higher
    int32_t nModelType = 0;      // the effective model type, 0..3
    const wchar_t* pszName = L"";
    int32_t nNameHidden = 0;
    // What picks the emblem icon.
    int32_t nPlayerCharacter = 0;
    int32_t nSideCode = 0;
    int32_t nClanId = 0;
    int32_t nStatusCode = 0;
};

// A named object as its name label needs it.
struct S_OVERLAY_OBJECT {
    S_VECTOR4 vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    float fDistance = 0.0f;
    int32_t nCurrentTarget = 0;  // the own player's current target
    int32_t nHasLabelHeight = 0;
    float fLabelHeight = 0.0f;
    const wchar_t* pszName = L"";
};

struct S_OVERLAY_CAMERA {
    S_MATRIX44 mView;
    S_MATRIX44 mProjection;
    S_VECTOR4 vEye;
};

class IOverlayWorld {
public:
    virtual ~IOverlayWorld() = default;
    // The own player's actor is known and the actor task is ready.
    virtual bool IsReady() = 0;
    // The camera of a slot 0..6; false when the slot holds none.
    virtual bool GetCamera(int32_t slot, S_OVERLAY_CAMERA& camera) = 0;
    // The ids of the actor list in its order (the vector is reused frame to frame).
    virtual void GetActorIds(std::vector<int32_t>& ids) = 0;
    // A character other than the own player (the own player too while it is listed as another)
    // that has a character record; false for any other actor.
    virtual bool GetCharacter(int32_t actorId, S_OVERLAY_CHARACTER& out) = 0;
    // A named object whose display flag 4 is set; false for any other actor.
    virtual bool GetNamedObject(int32_t actorId, S_OVERLAY_OBJECT& out) = 0;
    // The game state's battle flag is set with battle mode 2.
    virtual bool IsSideBattle() = 0;
    // The emblem number of a clan from the clan table; -1 without the table or row.
    virtual int32_t GetClanEmblem(int32_t clanId) = 0;
    // The benchmark's frame counter, drawn last over everything.
    virtual void DrawFrameCounter() = 0;
};
