/*
 * Holds the one graphics state the cameras read, falling back to a default object without a
 * device.
 */
#include "Client/Render/GraphicsState.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IGraphicsState s_NoDevice;
CServiceSlot<IGraphicsState> s_Slot(s_NoDevice);
} // namespace

IGraphicsState& GetGraphicsState()
{
    return s_Slot.Get();
}

IGraphicsState* SetGraphicsState(IGraphicsState* pState)
{
    return s_Slot.Install(pState);
}
