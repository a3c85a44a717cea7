// The simulated particles of an attachment's first cloth object, for the drawing tests (kept
// apart because the cloth solver's vector helpers clash with the game's own by name).
#pragma once
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

class CDeferredAttachment;

struct S_CLOTH_VIEW {
    uint32_t nParticles = 0;
    uint32_t nFixed = 0;
    S_VECTOR4* pPositions = nullptr;     // in the anchor's space; the drawing reads these
    const S_MATRIX44* pAnchor = nullptr; // the anchor's world matrix of the last step
};

// False when the attachment has no engine cloth set or no cloth object 0.
bool ViewFirstCloth(CDeferredAttachment& attachment, S_CLOTH_VIEW& out);
