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

#include "Client/Base/GameClock.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Render/Environment/EnvironmentServices.h"
#include "Client/Render/Environment/EnvironmentShading.h"
#include "Client/Render/Environment/EnvironmentTask.h"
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

// The shading record the environment task writes for the environment table's area 1 at a clock
// time and weather, seen from camera slot 0 (the given camera), put in place of the graphics
// task's.
inline void UseEnvironmentShading(CFileDataManager& files, qel2::CCamera& camera, int32_t hour, int32_t minute,
                                  int32_t weather)
{
    struct : IEnvironmentServices {
        qel2::CCamera* pCamera = nullptr;
        qel2::CCamera* GetCamera(int32_t slot) override { return slot == 0 ? pCamera : nullptr; }
    } services;
    services.pCamera = &camera;
    S_ENVIRONMENT_SHADING shading;
    SetEnvironmentShadingDefaults(shading);
    CEnvironmentTask environment;
    environment.SetServices(&services);
    environment.SetFiles(&files);
    environment.SetShadingTarget(&shading);
    environment.HandleMessage(S_TASK_MESSAGE(kTaskEnvironment, TASK_KIND_NONE, 0));
    environment.HandleMessage(S_TASK_MESSAGE(kTaskEnvironment, TASK_KIND_DATA, 2, 1, 0, 0)); // area 1
    environment.HandleMessage(S_TASK_MESSAGE(kTaskEnvironment, TASK_KIND_DATA, 1, 0, 0, 0)); // camera slot 0
    environment.SetWeather(weather);
    environment.SetTimeOfDay(0, hour, minute);
    const float savedDelta = g_afFrameDelta[0];
    g_afFrameDelta[0] = 0.0f;
    environment.UpdateState();
    g_afFrameDelta[0] = savedDelta;
    environment.OnDestroy();
    PostedQueueClear(); // the sky module it asks the scene render task for is not made here
    g_GraphicsTask.GetShading() = shading;
}

// One frame of the scene render task inside the graphics task's scene.
inline void DrawSceneFrame(CSceneRenderTask& task)
{
    ASSERT_TRUE(g_GraphicsTask.BeginScene());
    task.Draw();
    g_GraphicsTask.EndScene();
}

} // namespace testing_support
