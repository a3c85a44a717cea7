#include "Client/UI/Windows/MainMenu/MainMenuServices.h"

#include "Client/Base/ServiceSlot.h"
#include "Client/UI/Windows/CharacterSelect/CharacterSelectWindow.h"
#include "Shared/StandIn/StandIn.h"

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

bool IMainMenuServices::BuildMenuWindow(CUIWindow* window, int32_t id, TaskPayloadWord /*argument*/)
{
    // A window of another kind under the id has no build here.
    if (id == kTaskMenuCharacterSelect.nId)
        if (auto* select = dynamic_cast<CCharacterSelectWindow*>(window))
            return select->Build();
    return true;
}

int32_t IMainMenuServices::RandomInt(int32_t n)
{
    return static_cast<int32_t>(static_cast<int64_t>(std::rand()) * (static_cast<int64_t>(n) + 1) / 32768);
}

CUIWindow* IMainMenuServices::CreateMenuWindow(int32_t id)
{
    // The start screen belongs to the benchmark driver above this folder, whose services make
    // it; by default there is none.
    if (id == kTaskBenchmarkStart.nId)
        return nullptr;
    if (id == kTaskMenuCharacterSelect.nId)
        return new (std::nothrow) CCharacterSelectWindow();
    CALYXO_STAND_IN("pre-game windows (notice, login, world and server lists, character make): not built");
    return nullptr;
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
