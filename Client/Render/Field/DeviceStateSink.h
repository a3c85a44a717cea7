#pragma once
// The device states a queue draw changes, set on the graphics task's device (nothing happens
// while there is none). The field and actor hosts of the running program both draw through it.
#include <cstdint>

#include "Client/Render/Field/MapObjectQueues.h"

class CDeviceStateSink : public IMapStateSink {
public:
    void SetClockwiseCulling() override;
    void SetAlphaTest(bool on) override;
    void SetBlending(bool on) override;
    void SetDepthWrite(bool on) override;
    void SetDepthFunc(uint32_t cmp) override;
    void SetAlphaFunc(uint32_t cmp, uint32_t reference) override;
    void SetColourWrite(bool colour, bool alpha) override;

    // The engine's default render states, after a pass that changed them.
    void RestoreDefaultStates();
};
