/*
 * Connects the menus to the application, the renderer, the effects and the sound through three
 * static service objects. InstallGameMenuServices registers their addresses; afterwards a menu
 * call passes straight on to the object that does the work. The option appliers are given no
 * option value, so the new option byte has to be in the block before one is called.
 */
#include "Client/GameMenuServices.h"

#include "Client/AppHelpers.h"
#include "Client/BenchmarkApp.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/SceneRenderTask.h"
#include "Client/Sound/SoundManager.h"
#include "Client/UI/UIImageTable.h"
#include "Client/UI/UITextureCache.h"
#include "Client/Visual/EffectCommandTask.h"
#include "Client/UI/Windows/GameWindowLinks.h"
#include "Shared/AppStart/ProgramFolder.h"

#include <string>

namespace {
constexpr int kMusicModeByte = 178;
constexpr wchar_t kPadToolName[] = L"VNTRPadConfig.exe";

CGameMenuServices s_MenuServices;
CGameOptionTargets s_OptionTargets;
CGameWindowLinks s_WindowLinks;
} // namespace

void CGameMenuServices::LoadUITextureList(bool force)
{
    CBenchmarkApp* app = GetBenchmarkApp();
    // Without an application there is no file data manager to read from, so the request is
    // dropped.
    if (app == nullptr)
        return;
    std::wstring folder;
    GetProgramFolder(folder);
    g_UIImageTable.LoadTextureList(&app->GetFileDataManager(), force, folder, g_UITextureCache);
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

void CGameMenuServices::SetExitAction(int32_t action)
{
    if (CBenchmarkApp* app = GetBenchmarkApp())
        app->SetExitAction(action);
}

int32_t CGameMenuServices::RandomInt(int32_t n)
{
    // The leading :: picks the global function; without it the method would call itself without
    // end.
    return ::RandomInt(n);
}

bool CGameMenuServices::StartPadTool()
{
    std::wstring path;
    BuildProgramPath(kPadToolName, path);
    // Any non-zero answer of RunProgram counts as started.
    return RunProgram(path.c_str(), nullptr, false) != 0;
}

// The scene render task's appliers read their bytes themselves.
void CGameOptionTargets::ApplyRendererLevel() { g_SceneRenderTask.ApplyPostEffectOption(); }
void CGameOptionTargets::ApplyRenderFlag() { g_SceneRenderTask.ApplyGlareOption(); }
// Go by the call and not by the method name: this one applies the shadow option, ApplyLevelMember
// the detail option.
void CGameOptionTargets::ApplyGraphicsQuality() { g_SceneRenderTask.ApplyShadowOption(); }
void CGameOptionTargets::ApplyLevelMember() { g_SceneRenderTask.ApplyDetailOption(); }
void CGameOptionTargets::ApplyWorldSwitch() { g_SceneRenderTask.ApplyScatteringOption(); }
void CGameOptionTargets::ApplyGamma() { g_GraphicsTask.ApplyGammaOption(); }

void CGameOptionTargets::ApplyOptionalEffects() { g_EffectCommandTask.ApplyEffectsOption(); }
void CGameOptionTargets::ApplyEffectCount() { g_EffectCommandTask.ApplyEffectCountOption(); }

void CGameOptionTargets::ApplyMusic()
{
    // The mode is read from the block at each call; after a reset it is 2, from kOptionTableB[13].
    g_SoundManager.SetMusicMode(g_UserOptions.OptionBytes[kMusicModeByte], 1);
}

void CGameOptionTargets::ApplySoundGroup(int group)
{
    g_SoundManager.ApplyGroupVolumeOption(group, 0);
}

void InstallGameMenuServices()
{
    // The objects are static, so the pointers handed over here stay valid for the whole run.
    SetUIManagerLinks(&s_WindowLinks);
    SetMainMenuServices(&s_MenuServices);
    SetOptionTargets(&s_OptionTargets);
}
