#pragma once
// The draw modes' colour writers: for each of the 30 modes one writer per kind of geometry
// (billboard, rotated billboard, frame, single vertex with a normal, single vertex). A writer
// fills the two colour words of the vertices, and for some modes the fourth position
// component and the u coordinate, from the item and the renderer's lighting block.
#include "Client/3D_Engine/Effect/EffectDrawState.h"
#include "Client/3D_Engine/Effect/EffectPrimitive.h"

#include <cstdint>

namespace qel2 {

enum E_EFFECT_GEOMETRY : int {
    kGeometryBillboard = 0,
    kGeometryRotated = 1,
    kGeometryFrame = 2,
    kGeometryVertexNormal = 3,
    kGeometryVertex = 4,
    kGeometryCount = 5,
};

enum E_EFFECT_WRITER : uint8_t {
    kWriterNone,
    kWriterPlain,
    kWriterTinted,
    kWriterSplit,
    kWriterFaceLit,       // "lit" for a single vertex with a normal
    kWriterGrazing,
    kWriterFaceLitSplit,  // "lit split" for a single vertex with a normal
    kWriterCornerLit,
    kWriterCornerLitSplit,
    kWriterAngle,
    kWriterHalfWidth,
    kWriterCornerNormals,
    kWriterAxes,
    kWriterAxesWithKey,
    kWriterNormal,
};

extern const uint8_t kEffectColorWriters[kEffectDrawModeCount][kGeometryCount];

// What a writer reads besides the lighting block.
struct S_EFFECT_WRITE_ARGS {
    const S_EFFECT_PRIMITIVE* pItem = nullptr;  // second alpha and page
    uint32_t nColor = 0;                        // item or vertex colour
    float fWidth = 0.0f;
    float fAngle = 0.0f;
    float fSin = 0.0f, fCos = 1.0f;             // rotated billboards
    const S_MATRIX44* pFrame = nullptr;         // frames: width axis, height axis, normal, centre
    S_VECTOR4 normal = {0, 0, 0, 0};            // single vertex with a normal
};

// Runs the writer of (mode, geometry) over the vertices (four for quads, one for single
// vertices); modes above 29 write nothing. Returns the vertices.
S_EFFECT_VERTEX* WriteEffectColors(const S_EFFECT_DRAW_STATE& state, int mode, int geometry,
                                   S_EFFECT_VERTEX* vertices, const S_EFFECT_WRITE_ARGS& args);

} // namespace qel2
