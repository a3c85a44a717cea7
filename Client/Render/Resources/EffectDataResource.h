#pragma once
// The resource manager's effect-data builder (type slot 3): an "XF1G" effect file read into the
// effect system's data pool. The game set-up installs it on the effect factory.
#include "Client/3D_Engine/Resource.h"

class CRefBuffer;

// The effect data (one reference) of a whole effect file, or null without an effect system or
// when the file does not pass the effect-data load.
qel2::CResource* BuildEffectDataResource(CRefBuffer& buffer, int arg);
