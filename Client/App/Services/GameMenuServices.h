#pragma once
// The program's side of the menus: what the main-menu panel and the system menu ask of the
// application (texture list, account state, keep-alive ring, exit action, the shared random
// sequence, the gamepad tool) and the owners the option pages' apply functions reach (scene
// render task, graphics task, sound manager). Installed once at game set-up.
#include "Client/UI/Windows/Options/DisplayModeOption.h"
#include "Client/UI/Windows/MainMenu/MainMenuServices.h"
#include "Client/UI/Windows/Options/OptionApply.h"

class CGameMenuServices : public IMainMenuServices {
public:
    void LoadUITextureList(bool force) override;
    void ClearAccountState() override;
    // The account goes to the application, sealed in memory until the login requests use it.
    void SetAccount(const char* account, const char* password) override;
    bool HasWebReplyText() override;
    // The web authentication's lists and the status of its last request, as the application's
    // web fetches hold them: the notices decide whether the notice pages open, the worlds whether
    // the secure steps follow.
    bool IsNoticeListEmpty() override;
    bool IsWebEntryListEmpty() override;
    int32_t GetLastWebStatus() override;
    // The chosen world and server go to the game state's login flow.
    void SelectWorld(TaskPayloadWord entry) override;
    void SetChosenServer(TaskPayloadWord entry) override;
    void ClearKeepAliveRing() override;
    // The application's account test: an account state received from the login server with its
    // restriction flag clear; no application, or no such record yet, fails it.
    bool HasAccount() override;
    void SetExitAction(int32_t action) override;
    int32_t RandomInt(int32_t n) override;
    bool StartPadTool() override;
    void RefreshDisplayModes() override;
    // The benchmark start screen (8, 0x40001); the pre-game windows are left to the defaults.
    CUIWindow* CreateMenuWindow(int32_t id) override;
    bool BuildMenuWindow(CUIWindow* window, int32_t id, TaskPayloadWord argument) override;
};

class CGameOptionTargets : public IOptionTargets {
public:
    void ApplyRendererLevel() override;
    void ApplyRenderFlag() override;
    void ApplyGraphicsQuality() override;
    void ApplyLevelMember() override;
    void ApplyWorldSwitch() override;
    void ApplyEngineSetting() override;
    void ApplyModuleDrawing() override;
    void ApplyGamma() override;
    void ApplyMusic() override;
    void ApplySoundGroup(int group) override;
    void ApplyDisplayMode() override;
    void ApplyOptionalEffects() override;
    void ApplyEffectCount() override;
};

// The graphics task as the resolution option sees it: its back-buffer size, and a mode change
// as a reset of the device.
IDisplayModeDevice& GetGraphicsDisplayDevice();

// Installs the UI manager links, the menu services and the option targets of the program.
void InstallGameMenuServices();
