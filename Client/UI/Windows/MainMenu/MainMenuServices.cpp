#include "Client/UI/Windows/MainMenu/MainMenuServices.h"

#include "Client/Base/ServiceSlot.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeWindow.h"
#include "Client/UI/Windows/CharacterSelect/CharacterSelectWindow.h"
#include "Client/UI/Windows/MainMenu/MainMenuPanel.h"
#include "Client/UI/Windows/PreGame/AgreementWindow.h"
#include "Client/UI/Windows/PreGame/LoginWindow.h"
#include "Client/UI/Windows/PreGame/MessagePagesWindow.h"
#include "Client/UI/Windows/PreGame/ServerListWindow.h"
#include "Client/UI/Windows/PreGame/WorldListWindow.h"

#include <cstdlib>
#include <new>

// Without the application's services there is no mode list to rebuild.
void IMainMenuServices::RefreshDisplayModes() {}

// Without the application there is nowhere to keep an account, and no login-server text.
void IMainMenuServices::SetAccount(const char* /*account*/, const char* /*password*/) {}

bool IMainMenuServices::HasWebReplyText()
{
    return false;
}

// Without the application there is no game state to keep the chosen world and server.
void IMainMenuServices::SelectWorld(TaskPayloadWord /*entry*/) {}

void IMainMenuServices::SetChosenServer(TaskPayloadWord /*entry*/) {}

int32_t IMainMenuServices::RandomInt(int32_t n)
{
    return static_cast<int32_t>(static_cast<int64_t>(std::rand()) * (static_cast<int64_t>(n) + 1) / 32768);
}

CUIWindow* IMainMenuServices::CreateMenuWindow(int32_t id)
{
    // The start screen belongs to the benchmark driver above this folder, whose services make
    // it; by default there is none.
    switch (id) {
    case MENU_WINDOW_START:
        return nullptr;
    case MENU_WINDOW_NOTICE:
        return new (std::nothrow) CMessagePagesWindow();
    case MENU_WINDOW_LOGIN:
        return new (std::nothrow) CLoginWindow();
    case MENU_WINDOW_40008:
        return new (std::nothrow) CAgreementWindow();
    case MENU_WINDOW_WORLD_LIST:
        return new (std::nothrow) CWorldListWindow();
    case MENU_WINDOW_SERVER_LIST:
        return new (std::nothrow) CServerListWindow();
    case MENU_WINDOW_CHARACTER_SELECT:
        return new (std::nothrow) CCharacterSelectWindow();
    case MENU_WINDOW_CHARACTER_MAKE:
        return new (std::nothrow) CCharacterMakeWindow();
    default:
        return nullptr;
    }
}

// The login-phase windows made above are built with their argument; a window of another class
// (one that replaced services made) needs no build here.
bool IMainMenuServices::BuildMenuWindow(CUIWindow* window, int32_t /*id*/, TaskPayloadWord argument)
{
    if (auto* pages = dynamic_cast<CMessagePagesWindow*>(window))
        return pages->Build(argument);
    if (auto* login = dynamic_cast<CLoginWindow*>(window))
        return login->Build();
    if (auto* agreement = dynamic_cast<CAgreementWindow*>(window))
        return agreement->Build();
    if (auto* worlds = dynamic_cast<CWorldListWindow*>(window))
        return worlds->Build();
    if (auto* servers = dynamic_cast<CServerListWindow*>(window))
        return servers->Build();
    if (auto* select = dynamic_cast<CCharacterSelectWindow*>(window))
        return select->Build();
    if (auto* make = dynamic_cast<CCharacterMakeWindow*>(window))
        return make->Build(argument);
    return true;
}

namespace {
IMainMenuServices s_DefaultServices;
CServiceSlot<IMainMenuServices> s_Slot(s_DefaultServices);
} // namespace

IMainMenuServices& GetMainMenuServices()
{
    return s_Slot.Get();
}

IMainMenuServices* SetMainMenuServices(IMainMenuServices* pServices)
{
    return s_Slot.Install(pServices);
}
