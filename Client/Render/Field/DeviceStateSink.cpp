/*
 * Passes each state change straight on to the device of the graphics task. The sink stores neither
 * the device nor the states, so a change asked for while there is no device is dropped and not
 * replayed later.
 */
#include "Client/Render/Field/DeviceStateSink.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Render/GraphicsTask.h"

namespace {

// Asked for again on every call, so no pointer is kept here that could outlast the device.
qel2::CDX9GraphicsDevice* Device()
{
    return g_GraphicsTask.GetDevice();
}

} // namespace

void CDeviceStateSink::SetClockwiseCulling()
{
    if (qel2::CDX9GraphicsDevice* device = Device())
        device->SetCullMode(2);
}

void CDeviceStateSink::SetAlphaTest(bool on)
{
    if (qel2::CDX9GraphicsDevice* device = Device())
        device->SetAlphaTestEnable(on);
}

void CDeviceStateSink::SetBlending(bool on)
{
    if (qel2::CDX9GraphicsDevice* device = Device())
        device->SetAlphaBlendEnable(0, on);
}

void CDeviceStateSink::SetDepthWrite(bool on)
{
    if (qel2::CDX9GraphicsDevice* device = Device())
        device->SetZWriteEnable(on);
}

void CDeviceStateSink::SetDepthFunc(uint32_t cmp)
{
    if (qel2::CDX9GraphicsDevice* device = Device())
        device->SetZFunc(cmp);
}

void CDeviceStateSink::SetAlphaFunc(uint32_t cmp, uint32_t reference)
{
    if (qel2::CDX9GraphicsDevice* device = Device())
        device->SetAlphaFunc(cmp, reference);
}

void CDeviceStateSink::SetColourWrite(bool colour, bool alpha)
{
    if (qel2::CDX9GraphicsDevice* device = Device())
        device->SetColorWriteEnable(0, colour, alpha);
}

// No earlier states are saved, so this goes to the device's defaults, not back to what was set
// before the pass.
void CDeviceStateSink::RestoreDefaultStates()
{
    if (qel2::CDX9GraphicsDevice* device = Device())
        device->SetDefaultRenderStates();
}
