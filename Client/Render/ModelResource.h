#pragma once
// The resource manager's model builder (type slot 1): an "_M1G" model file read into the
// graphics task's scene. The game set-up installs it on the model factory.
#include "Client/3D_Engine/Resource.h"

class CRefBuffer;

// The model data (one reference) of a whole model file, or null without a scene or when the
// file does not read as a model.
qel2::CResource* BuildModelResource(CRefBuffer& buffer, int arg);
