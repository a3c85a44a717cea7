#pragma once
// The draw benches' graphics task: made on the bench window (320 x 240, 32-bit display format)
// over the bench's resource manager.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/GraphicsTask.h"
#include "Support/TestWindow.h"

#include <cstdio>

namespace bench_support {

// The device, or null (with a line on stderr) when the graphics task could not make one.
inline qel2::CDX9GraphicsDevice* StartGraphics(testing_support::TestWindow& window, CResourceManager* resources)
{
    g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
    g_GraphicsTask.SetResourceManager(resources);
    if (g_GraphicsTask.Create({window.Handle(), 0, 320, 240, 1}) != 0) {
        std::fprintf(stderr, "no Direct3D device\n");
        return nullptr;
    }
    return g_GraphicsTask.GetDevice();
}

} // namespace bench_support
