#pragma once
// The resource manager's model builder (type slot 1) and motion builder (type slot 2): an
// "_M1G" model file or an "_A1G" motion file read into the graphics task's scene. The game
// set-up installs them on the model and motion factories.
#include "Client/3D_Engine/Resource.h"

class CRefBuffer;

// The model data (one reference) of a whole model file, or null without a scene or when the
// file does not read as a model.
qel2::CResource* BuildModelResource(CRefBuffer& buffer, int arg);
// The motion data (one reference) of a whole motion file, or null without a scene or when the
// file does not read as a motion.
qel2::CResource* BuildMotionResource(CRefBuffer& buffer, int arg);
