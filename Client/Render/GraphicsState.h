#pragma once
// What the cameras read of the graphics task: the back-buffer size and the water level of the
// shading record. The graphics task implements it and the game set-up installs it; tests
// install their own. With nothing installed there is no device (no size) and no water (0).
#include <cstdint>

class IGraphicsState {
public:
    virtual ~IGraphicsState() = default;

    // The back-buffer width and height; false (and 0 x 0) without a device.
    virtual bool GetBackBufferSize(uint32_t& width, uint32_t& height) const
    {
        width = 0;
        height = 0;
        return false;
    }
    // The water level of the current zone; 0 means no water.
    virtual float GetWaterLevel() const { return 0.0f; }
};

// The installed graphics state; never null (no device and no water when none is installed).
IGraphicsState& GetGraphicsState();
// Installs the graphics state (null restores the default); returns the previous one (null for
// the default).
IGraphicsState* SetGraphicsState(IGraphicsState* pState);
