// What the tests that draw on a real device share: a per-process data folder path under the
// temporary folder, the task command message, bringing the field task up and down, one scene
// render frame; the read-back of pixels comes from DevicePixels.h.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/DevicePixels.h"

#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Visual/Field/FieldTask.h"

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
    field.HandleMessage(S_TASK_MESSAGE(kTaskField, TASK_KIND_NONE, 0));
    field.HandleMessage(S_TASK_MESSAGE(kTaskField, TASK_KIND_ENABLE, 0));
    field.HandleMessage(S_TASK_MESSAGE(kTaskField, TASK_KIND_DATA, 1, slot));
    field.HandleMessage(S_TASK_MESSAGE(kTaskField, TASK_KIND_DATA, 2, zone));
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

} // namespace testing_support
