#pragma once
// The renderer's values that the placed map objects read while they are built and drawn: the
// render-flag base their parts start from, the view the field is drawn for (one of the seven
// camera slots) with each view's x/z position and range, and the three distances of the far
// fade, the detail switch and the near switch. The field task writes the view of its camera
// slot every frame; the other values keep their defaults until a graphics option sets them.
#include <cstdint>

constexpr int32_t kFieldViewCount = 7;

struct S_FIELD_VIEW {
    float fX = 0.0f;
    float fZ = 0.0f;
    float fRange = 0.0f;   // the view's far distance; level of detail is distance / range x 1024
};

struct S_FIELD_RENDER_STATE {
    uint32_t nRenderFlagBase = 0;   // low 10 bits used
    int32_t nCurrentView = kFieldViewCount;   // 0..6; 7 or more: none
    S_FIELD_VIEW aViews[kFieldViewCount];
    float fFarFadeDistance = 40000.0f;
    float fDetailDistance = 10000.0f;
    float fNearDistance = 10000.0f;
};

extern S_FIELD_RENDER_STATE g_FieldRenderState;

// The current view, or null when there is none.
const S_FIELD_VIEW* GetCurrentFieldView();
