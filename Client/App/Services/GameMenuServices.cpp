/*
 * Connects the menus and option pages to the application object and the global tasks. One install
 * call hands the UI three static objects: the window links, the menu services and the option
 * targets. The UI then calls them through their interfaces, and they pass the work on to whatever
 * owns the state. Methods that need the application fetch it anew on each call and, when there is
 * none, do nothing or return a fixed answer. The option targets are given no option values by the
 * caller, so the option block must be up to date before they are called.
 */
#include "Client/App/Services/GameMenuServices.h"

#include "Client/App/AppHelpers.h"
#include "Client/App/Benchmark/BenchmarkStartWindow.h"
#include "Client/App/Benchmark/ScreenshotWriter.h"
#include "Client/App/BenchmarkApp.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/Sky/GradientSkyModule.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Sound/SoundManager.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UITextureCache.h"
#include "Client/Visual/Effects/EffectCommandTask.h"
#include "Client/UI/Windows/GameWindowLinks.h"
#include "Shared/AppStart/ProgramFolder.h"

#include <new>
#include <string>

namespace {
constexpr int kMusicModeByte = 178;
constexpr int kWaterQualityByte = 176;
constexpr wchar_t kPadToolName[] = L"VNTRPadConfig.exe";

class CGraphicsDisplayDevice : public IDisplayModeDevice {
public:
    // A mode change still pending counts as made: choosing the mode before it again (a preset
    // given back when its runs cannot start) must reset the device back to that mode.
    bool GetBackBufferSize(uint32_t& width, uint32_t& height) const override
    {
        return g_GraphicsTask.GetNextBackBufferSize(width, height);
    }
    void ResetDevice(uint32_t width, uint32_t height, uint32_t format) override
    {
        // The option block already holds the new mode: the window mode first, then the size.
        g_GraphicsTask.ApplyWindowedOption();
        g_GraphicsTask.RequestDisplayMode(static_cast<int>(width), static_cast<int>(height), static_cast<int>(format));
    }
};

// Static storage keeps these objects alive until the program exits, so the pointers given to the
// UI stay valid while it runs.
CGraphicsDisplayDevice s_DisplayDevice;
CGameMenuServices s_MenuServices;
CGameOptionTargets s_OptionTargets;
// The window links with the program's screenshot state.
class CGameLinks : public CGameWindowLinks {
public:
    bool IsScreenshotPending() const override { return IsScreenshotRequested(); }
    // The leading :: reaches the global function; without it the method would call itself without
    // end.
    void RequestScreenshot(int32_t value) override { ::RequestScreenshot(value); }
    // The Escape cascade's last steps: the player controller's state, then the current target.
    bool CancelPlayerState() override
    {
        // False tells the caller that there was nothing to cancel, so this step did not use up the
        // key press.
        if (g_PlayerController.GetState() == PLAYER_STATE_NONE)
            return false;
        g_PlayerController.CancelState();
        return true;
    }
    // The own player's lock value is its first timer: the resting request sets it and the
    // server's answers keep or clear it.
    float GetPlayerLockValue() override
    {
        CActor* own = g_GameStateTask.GetPlayer();
        // The kind is tested first because the static cast checks nothing at run time. No own
        // actor, or one of another kind, leaves the pointer null and the lock value 0.0.
        CLocalPlayer* local = own != nullptr && own->GetKind() == 1 ? static_cast<CLocalPlayer*>(AsPlayerCharacter(own)) : nullptr;
        return local != nullptr ? local->m_afTimers[0] : 0.0f;
    }
    bool ClearTarget() override
    {
        // Target id 0 means that nothing is targeted, so the call reports false and leaves the
        // selector alone.
        if (g_GameStateTask.m_CurrentTarget.nId == 0)
            return false;
        g_GameStateTask.m_TargetSelector.ClearTarget();
        return true;
    }
};

CGameLinks s_WindowLinks;
} // namespace

void CGameMenuServices::LoadUITextureList(bool force)
{
    CBenchmarkApp* app = GetBenchmarkApp();
    if (app == nullptr)
        return;
    std::wstring folder;
    GetProgramFolder(folder);
    // The list is read through the application's file data manager, which is why nothing is loaded
    // without an application, even with force set.
    g_UIImageTable.LoadTextureList(&app->GetFileDataManager(), force, folder, g_UITextureCache);
}

void CGameMenuServices::SetAccount(const char* account, const char* password)
{
    if (CBenchmarkApp* app = GetBenchmarkApp())
        app->SetAccount(account, password);
}

void CGameMenuServices::SelectWorld(TaskPayloadWord entry)
{
    // The payload word is narrowed to a signed 32-bit value here; the game state decides what the
    // entry selects.
    g_GameStateTask.SelectWorld(static_cast<int32_t>(entry));
}

void CGameMenuServices::SetChosenServer(TaskPayloadWord entry)
{
    g_GameStateTask.SetSelectedServer(static_cast<int32_t>(entry));
}

bool CGameMenuServices::HasWebReplyText()
{
    CBenchmarkApp* app = GetBenchmarkApp();
    return app && app->HasWebReplyText();
}

bool CGameMenuServices::IsNoticeListEmpty()
{
    CBenchmarkApp* app = GetBenchmarkApp();
    // No application counts as an empty list, so callers need no separate test for that case.
    return !app || app->GetWebFetches().GetNoticeTexts().empty();
}

bool CGameMenuServices::IsWebEntryListEmpty()
{
    CBenchmarkApp* app = GetBenchmarkApp();
    return !app || app->GetWebFetches().GetWorlds().empty();
}

int32_t CGameMenuServices::GetLastWebStatus()
{
    CBenchmarkApp* app = GetBenchmarkApp();
    // The 0 for a missing application looks the same as a status of 0, so callers cannot tell the
    // two apart.
    return app ? app->GetWebFetches().GetResultDetail() : 0;
}

void CGameMenuServices::ClearAccountState()
{
    if (CBenchmarkApp* app = GetBenchmarkApp())
        app->ClearAccountState();
}

void CGameMenuServices::ClearKeepAliveRing()
{
    if (CBenchmarkApp* app = GetBenchmarkApp())
        app->GetSocket().GetPingRing().Clear();
}

bool CGameMenuServices::HasAccount()
{
    const CBenchmarkApp* app = GetBenchmarkApp();
    return app != nullptr && app->IsAccountFlagClear() != 0;
}

void CGameMenuServices::SetExitAction(int32_t action)
{
    if (CBenchmarkApp* app = GetBenchmarkApp())
        app->SetExitAction(action);
}

int32_t CGameMenuServices::RandomInt(int32_t n)
{
    // The :: is needed here too: an unqualified call would find this method first and recurse.
    return ::RandomInt(n);
}

bool CGameMenuServices::StartPadTool()
{
    std::wstring path;
    BuildProgramPath(kPadToolName, path);
    // A result of 0 from RunProgram is reported as false; any other value counts as started.
    return RunProgram(path.c_str(), nullptr, false) != 0;
}

void CGameMenuServices::RefreshDisplayModes()
{
    if (CBenchmarkApp* app = GetBenchmarkApp())
        app->RebuildDisplayModeList();
}

CUIWindow* CGameMenuServices::CreateMenuWindow(int32_t id)
{
    // The window is returned unbuilt; BuildMenuWindow fills it in a second step under the same id.
    // A failed allocation gives null instead of an exception, so the caller must test the pointer.
    if (id == kTaskBenchmarkStart.nId)
        return new (std::nothrow) CBenchmarkStartWindow();
    return IMainMenuServices::CreateMenuWindow(id);
}

bool CGameMenuServices::BuildMenuWindow(CUIWindow* window, int32_t id, TaskPayloadWord argument)
{
    if (id == kTaskBenchmarkStart.nId) {
        // The cast gives null for a null window as well as for a window of another type, so an id
        // that does not match its window ends in false and never in a build on the wrong object.
        auto* start = dynamic_cast<CBenchmarkStartWindow*>(window);
        if (start == nullptr)
            return false;
        start->Build();
        return true;
    }
    return IMainMenuServices::BuildMenuWindow(window, id, argument);
}

IDisplayModeDevice& GetGraphicsDisplayDevice()
{
    // This is the same object that ApplyDisplayMode uses, so both routes see the same pending mode
    // change.
    return s_DisplayDevice;
}

void CGameOptionTargets::ApplyDisplayMode()
{
    // The list of display modes belongs to the application, so the option can take effect only
    // while the application exists.
    if (CBenchmarkApp* app = GetBenchmarkApp())
        ApplyDisplayModeOption(app->GetDisplayModeList(), &s_DisplayDevice);
}

// The scene render task's appliers read their bytes themselves.
void CGameOptionTargets::ApplyRendererLevel() { g_SceneRenderTask.ApplyPostEffectOption(); }
// The interface names are broader than what happens here: this one applies the glare option, and
// the next three apply shadows, detail and scattering.
void CGameOptionTargets::ApplyRenderFlag() { g_SceneRenderTask.ApplyGlareOption(); }
void CGameOptionTargets::ApplyGraphicsQuality() { g_SceneRenderTask.ApplyShadowOption(); }
void CGameOptionTargets::ApplyLevelMember() { g_SceneRenderTask.ApplyDetailOption(); }
void CGameOptionTargets::ApplyWorldSwitch() { g_SceneRenderTask.ApplyScatteringOption(); }
// Option 176 (0..2, the presets' water setting) is the water quality the scene render task keeps.
void CGameOptionTargets::ApplyEngineSetting()
{
    g_SceneRenderTask.SetWaterQuality(g_UserOptions.OptionBytes[kWaterQualityByte]);
}
// The first module is the sky: byte 177 chooses its cloud renderer.
void CGameOptionTargets::ApplyModuleDrawing()
{
    // Only the byte value 1 selects renderer 1; any other value, such as 0 or 2, selects 0. While
    // the scene has no sky module the option is not applied.
    if (CSkyModule* sky = g_SceneRenderTask.GetSky())
        sky->ApplyCloudQuality(g_UserOptions.OptionBytes[kCloudQualityOptionByte] == 1 ? 1 : 0);
}
void CGameOptionTargets::ApplyGamma() { g_GraphicsTask.ApplyGammaOption(); }

void CGameOptionTargets::ApplyOptionalEffects() { g_EffectCommandTask.ApplyEffectsOption(); }
void CGameOptionTargets::ApplyEffectCount() { g_EffectCommandTask.ApplyEffectCountOption(); }

void CGameOptionTargets::ApplyMusic()
{
    g_SoundManager.SetMusicMode(g_UserOptions.OptionBytes[kMusicModeByte], 1);
}

void CGameOptionTargets::ApplySoundGroup(int group)
{
    g_SoundManager.ApplyGroupVolumeOption(group, 0);
}

void InstallGameMenuServices()
{
    // Only addresses are handed over, so a repeated call passes the same three objects again and
    // creates nothing.
    SetUIManagerLinks(&s_WindowLinks);
    SetMainMenuServices(&s_MenuServices);
    SetOptionTargets(&s_OptionTargets);
}
