// What the tests that draw on a real device share: a per-process data folder path under the
// temporary folder, the task command message, bringing the field task up and down, one scene
// render frame, and the read-back of a render target's pixels for checking what was drawn.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Client/Render/GraphicsTask.h"
#include "Client/Render/SceneRenderTask.h"
#include "Client/RootTask.h"
#include "Client/TaskMessage.h"
#include "Client/Visual/FieldTask.h"

namespace testing_support {

// <temporary folder>/<prefix><process id>: a data folder no other test process shares.
inline std::filesystem::path ProcessTempFolder(const std::wstring& prefix)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    return std::filesystem::path(temp) / (prefix + std::to_wstring(GetCurrentProcessId()));
}

// The data command with the given sub id, as the task tree hands it to a task's OnCommand.
inline S_TASK_MESSAGE DataCommand(int32_t subId)
{
    S_TASK_MESSAGE msg = {};
    msg.nKind = TASK_KIND_DATA;
    msg.nSubId = subId;
    return msg;
}

// Puts the field task under the root and opens the zone on the camera slot through the messages
// the game sends it; nothing it posts is kept.
inline void OpenFieldTask(int32_t slot, int32_t zone)
{
    g_RootTask.AddChild(&g_FieldTask);
    CTaskNode& field = g_FieldTask;
    field.HandleMessage(S_TASK_MESSAGE(4, 3, TASK_KIND_NONE, 0));
    field.HandleMessage(S_TASK_MESSAGE(4, 3, TASK_KIND_ENABLE, 0));
    field.HandleMessage(S_TASK_MESSAGE(4, 3, TASK_KIND_DATA, 1, slot));
    field.HandleMessage(S_TASK_MESSAGE(4, 3, TASK_KIND_DATA, 2, zone));
    PostedQueueClear();
}

// Destroys the field task's contents, drops its lookups, takes it from the tree and clears the
// field state it leaves behind.
inline void CloseFieldTask()
{
    g_FieldTask.OnDestroy();
    g_FieldTask.SetMapEntryLookup(nullptr);
    g_FieldTask.SetCameraLookup(nullptr);
    g_FieldTask.Detach();
    g_FieldState = {0, 0, 0, 0, 0, {0, 0, 0}, 0, -1, -1};
}

// One frame of the scene render task inside the graphics task's scene.
inline void DrawSceneFrame(CSceneRenderTask& task)
{
    ASSERT_TRUE(g_GraphicsTask.BeginScene());
    task.Draw();
    g_GraphicsTask.EndScene();
}

// A render target's pixels as 0xRRGGBB, row by row; empty when it could not be read.
struct S_TARGET_PIXELS {
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    std::vector<uint32_t> pixels;

    // The pixel (x, y), or 0xDEADBEEF outside the picture or when nothing was read.
    uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= nWidth || static_cast<uint32_t>(y) >= nHeight)
            return 0xDEADBEEF;
        return pixels[static_cast<size_t>(y) * nWidth + static_cast<size_t>(x)];
    }
    // Pixels that are not black in rows [from, to).
    int LitInRows(int from, int to) const
    {
        int lit = 0;
        for (int y = from < 0 ? 0 : from; y < to && static_cast<uint32_t>(y) < nHeight; ++y)
            for (uint32_t x = 0; x < nWidth; ++x)
                lit += pixels[static_cast<size_t>(y) * nWidth + x] != 0;
        return lit;
    }
};

// Copies the surface to system memory and reads it.
inline S_TARGET_PIXELS ReadTargetPixels(IDirect3DDevice9* d, IDirect3DSurface9* surface)
{
    S_TARGET_PIXELS out;
    IDirect3DSurface9* copy = nullptr;
    D3DSURFACE_DESC desc = {};
    if (SUCCEEDED(surface->GetDesc(&desc)) &&
        SUCCEEDED(d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                 nullptr)) &&
        SUCCEEDED(d->GetRenderTargetData(surface, copy))) {
        D3DLOCKED_RECT lr;
        if (SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
            out.nWidth = desc.Width;
            out.nHeight = desc.Height;
            out.pixels.reserve(static_cast<size_t>(desc.Width) * desc.Height);
            for (UINT y = 0; y < desc.Height; ++y)
                for (UINT x = 0; x < desc.Width; ++x)
                    out.pixels.push_back(static_cast<const uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x] & 0xFFFFFF);
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    return out;
}

// The device's back buffer, read as above.
inline S_TARGET_PIXELS ReadBackBufferPixels(IDirect3DDevice9* d)
{
    S_TARGET_PIXELS out;
    IDirect3DSurface9* back = nullptr;
    if (SUCCEEDED(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
        out = ReadTargetPixels(d, back);
    if (back)
        back->Release();
    return out;
}

} // namespace testing_support
