/*
 * Gives the raid code its group messages, shown as system messages, and a ready state taken from
 * the inventory. One static object is registered on installation, and removal sets the registered
 * pointer back to null.
 */
#include "Client/App/Services/GameRaidServices.h"

#include "Client/Data/TextTables.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/RaidServices.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIManager.h"

namespace {

constexpr int kSystemMessageKind = 1;

class CGameRaidServices : public IRaidServices {
public:
    void ShowGroupText(int32_t textId, const wchar_t* name, int32_t groupNumber) override
    {
        const wchar_t* format = GetText3(textId);
        if (!format || !*format)
            return;
        wchar_t text[1024] = {};
        // The name is passed only when there is one, so a text used without a name must take the
        // group number as its first argument.
        if (name)
            FormatText(text, format, name, groupNumber);
        else
            FormatText(text, format, groupNumber);
        g_UIManager.ShowSystemMessage(text, kSystemMessageKind);
    }
    // The inventory keeps no ready value of its own: an item in slot 0 counts as ready.
    bool GetLeaderItem(int32_t& ready) const override
    {
        // Set before the test, so the caller reads 0 even when the result is false.
        ready = 0;
        if (!g_GameStateTask.GetInventory().GetSlotItem(0))
            return false;
        ready = 1;
        return true;
    }
};

CGameRaidServices s_Services;

} // namespace

void InstallGameRaidServices()
{
    SetRaidServices(&s_Services);
}

void RemoveGameRaidServices()
{
    SetRaidServices(nullptr);
}
