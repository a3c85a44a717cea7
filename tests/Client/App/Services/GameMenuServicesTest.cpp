// The program's menu services answer the option pages' account test from the application: the
// account state the login server's record gave, with its restriction flag clear.
#include "Client/App/BenchmarkApp.h"
#include "Client/App/Services/GameMenuServices.h"
#include "Client/Net/NetEventSink.h"
#include "Client/UI/Windows/MainMenu/MainMenuServices.h"
#include "Client/UI/Windows/Options/OptionApply.h"
#include "Client/UI/UIManagerLinks.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace CALYXO_TEST_FILE {

TEST(GameMenuServices, TheAccountTestPassesOnlyWithAReceivedAccountStateWhoseFlagIsClear)
{
    EXPECT_FALSE(CGameMenuServices().HasAccount()) << "no application";
    CBenchmarkApp app;
    ASSERT_EQ(&app, GetBenchmarkApp());
    InstallGameMenuServices();
    IMainMenuServices& services = GetMainMenuServices();

    // Each step: the first byte of an account-state record (none: the state is cleared through
    // the services, as the main menu does).
    const struct {
        const char* what;
        bool record;
        uint8_t value;
        bool passes;
    } steps[] = {
        {"before any account-state record", false, 0, false},
        {"state 1 with the flag clear", true, 0x00, true},
        {"state 1 with the flag set", true, 0x05, false},
        {"state 2 keeps the flag set before it", true, 0x80, false},
        {"the state cleared", false, 0, false},
        {"state 1 with the flag clear again", true, 0x00, true},
        {"state 2 with the flag clear", true, 0x80, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.record) {
            uint8_t record[4] = {s.value};
            app.OnNetworkEvent(NET_EVENT_LOGIN_RECORD, 38, 0, 0, reinterpret_cast<intptr_t>(record));
        } else {
            services.ClearAccountState();
        }
        EXPECT_EQ(s.passes, services.HasAccount());
    }
    SetMainMenuServices(nullptr);
    SetOptionTargets(nullptr);
    SetUIManagerLinks(nullptr);
}

}  // namespace CALYXO_TEST_FILE
