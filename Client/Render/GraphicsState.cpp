#include "Client/Render/GraphicsState.h"

namespace {
IGraphicsState s_NoDevice;
IGraphicsState* s_pState = &s_NoDevice;
} // namespace

IGraphicsState& GetGraphicsState()
{
    return *s_pState;
}

IGraphicsState* SetGraphicsState(IGraphicsState* pState)
{
    IGraphicsState* pOld = s_pState == &s_NoDevice ? nullptr : s_pState;
    s_pState = pState != nullptr ? pState : &s_NoDevice;
    return pOld;
}
