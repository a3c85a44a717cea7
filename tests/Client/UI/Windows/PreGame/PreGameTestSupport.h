/*
 * Runs the login-phase windows against fixture data and catches what they answer. A test fills the
 * public fields of the fake source, then sends the panel a command, and the window that opens
 * takes its data from that source. The answer comes back in one of two places: a field of the
 * recording services, or a message still waiting in the posted queue. Source and services are
 * installed globally as pointers to fixture members, so TearDown has to put the previous ones back
 * before the fixture is gone.
 */
#pragma once
// The login-phase windows' fixture: recognisable text tables, a fake application source, menu
// services that record what the panel hands on, and the real main-menu panel that opens the
// windows on its commands.
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/Windows/MainMenu/MainMenuPanel.h"
#include "Client/UI/Windows/MainMenu/MainMenuServices.h"
#include "Client/UI/Windows/PreGame/PreGameSource.h"
#include "../MenuTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Commands posted to the main-menu panel and still waiting.
inline std::vector<S_TASK_MESSAGE> PostedMenuCommands(int32_t subId)
{
    // Reads the queue without taking anything out: a second call finds the same messages again,
    // and counts grow until PostedQueueClear.
    std::vector<S_TASK_MESSAGE> out;
    for (S_POSTED_MESSAGE_NODE* n = PostedQueueBegin(); n != PostedQueueEnd(); n = n->pNext)
        if (n->msg.nClassCode == kTaskMainMenu.nClassCode && n->msg.nId == kTaskMainMenu.nId && n->msg.nSubId == subId)
            out.push_back(n->msg);
    return out;
}

class CFakePreGameSource : public IPreGameSource {
public:
    // Null stands for no text at all, which differs from an empty loginText with hasText set.
    const char* GetLoginServerText() override { return hasText ? loginText.c_str() : nullptr; }
    int GetNoticeCount() override { return static_cast<int>(notices.size()); }
    const wchar_t* GetNoticeText(int i) override { return notices[static_cast<size_t>(i)].c_str(); }
    void StartNoticeReadReport() override { ++readReports; }
    int GetWorldCount() override { return static_cast<int>(worlds.size()); }
    bool GetWorld(int i, S_WEB_WORLD_VIEW& out) override
    {
        out = worlds[static_cast<size_t>(i)];
        return true;
    }
    bool IsAccountFlagSet() override { return accountFlag; }
    // Codes are "C" and the id's last digits; id 0 forms none; id 1 fills all nine units.
    int FormatIdCode(uint32_t id, wchar_t* out) override
    {
        // Nothing is written to out here, so the caller has to have set it to something readable
        // beforehand.
        if (id == 0)
            return 0;
        if (id == 1) {
            // No terminator is written: the caller must end the text itself.
            for (int i = 0; i < 9; ++i)
                out[i] = L'X';
            return 1;
        }
        // Id 1234 gives CD1234; 0x80000001 is 2147483649, so it gives SA483649. Two letters and at
        // most six digits never exceed eight units.
        const std::wstring code = (id >= 0x80000000u ? L"SA" : L"CD") + std::to_wstring(id % 1000000);
        // A code of exactly eight units is copied without a terminator, while a shorter one is
        // padded with zeros.
        std::wcsncpy(out, code.c_str(), 8);
        return 1;
    }
    int GetServerCount() override { return static_cast<int>(servers.size()); }
    bool GetServer(int i, S_SERVER_VIEW& out) override
    {
        out = servers[static_cast<size_t>(i)];
        return true;
    }
    void GetAccountId(char* out, int capacity) override
    {
        // An id as long as the buffer is copied unterminated, so the last unit is overwritten with
        // zero; capacity must be at least 1.
        std::strncpy(out, accountId.c_str(), static_cast<size_t>(capacity));
        out[capacity - 1] = 0;
    }
    const wchar_t* GetAgreementText() override { return agreement.c_str(); }

    bool hasText = false;
    std::string loginText;
    std::vector<std::wstring> notices;
    int readReports = 0;
    std::vector<S_WEB_WORLD_VIEW> worlds;
    bool accountFlag = false;
    std::vector<S_SERVER_VIEW> servers;
    std::string accountId;
    std::wstring agreement;
};

// The default services make the login-phase windows; the rest is recorded.
class CRecordingMenuServices : public IMainMenuServices {
public:
    void SetAccount(const char* a, const char* p) override
    {
        account = a;
        password = p;
    }
    void SetExitAction(int32_t action) override { exitAction = action; }
    void SelectWorld(TaskPayloadWord entry) override { worlds.push_back(entry); }
    void SetChosenServer(TaskPayloadWord entry) override { servers.push_back(entry); }
    // A constant keeps each run the same.
    int32_t RandomInt(int32_t) override { return 0; }

    std::string account, password;
    // No exit action has been set yet.
    int32_t exitAction = -1;
    std::vector<TaskPayloadWord> worlds, servers;
};

class PreGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadTestTable(1, 300, {163}));
        ASSERT_TRUE(LoadTestTable(2, 120, {61, 62, 66}));
        SetUIServices(&uiServices);
        CUIElement::ResetGlobals();
        PostedQueueClear();
        // Both fakes go in before the panel is built, and the returned pointers are kept for
        // TearDown.
        previousServices = SetMainMenuServices(&menuServices);
        previousSource = SetPreGameSource(&source);
        root = new CRecordingElement(kTaskClassUI, 0x7F);
        root->AddStyle(UI_STYLE_ROOT);
        g_RootTask.AddChild(root);
        panel = new CMessageRecorder<CMainMenuPanel>(kTaskMainMenu);
        root->AddChild(panel);
        panel->Build();
        panel->Show();
        // Drops what building and showing recorded, so a test sees only the events it causes.
        panel->events.clear();
    }
    void TearDown() override
    {
        // The tree goes first, while the fake services and source are still installed.
        root->Destroy();
        PostedQueueClear();
        SetPreGameSource(previousSource);
        SetMainMenuServices(previousServices);
        CUIElement::ResetGlobals();
        SetUIServices(nullptr);
        UnloadTextTable1();
        UnloadTextTable2();
    }
    // The panel's command, as the game state or a window sends it.
    void Menu(int32_t code, TaskPayloadWord word0 = 0)
    {
        panel->HandleMessage(S_TASK_MESSAGE(kTaskMainMenu, TASK_KIND_DATA, code, word0));
    }
    // A child of another type also comes back as null, so callers assert on the result.
    template <class T> T* Child(int32_t id) const { return dynamic_cast<T*>(panel->GetChildWindow(id)); }
    // Commands posted to the panel and still waiting.
    std::vector<S_TASK_MESSAGE> PostedToMenu(int32_t subId) const { return PostedMenuCommands(subId); }
    static int Command(CUIWindow* window, int32_t code, TaskPayloadWord word0 = 0)
    {
        // Calls the handler directly, addressed with the window's own class code and id, so the
        // effects are there on return without pumping the queue.
        return window->HandleMessage(
            S_TASK_MESSAGE(window->GetClassCode(), window->GetId(), TASK_KIND_DATA, code, word0));
    }
    // Txt(2, 94) gives t2:94, the form in which the test tables' entries read.
    static std::wstring Txt(int table, int id) { return L"t" + std::to_wstring(table) + L":" + std::to_wstring(id); }

    CTestServices uiServices;
    CRecordingMenuServices menuServices;
    CFakePreGameSource source;
    IMainMenuServices* previousServices = nullptr;
    IPreGameSource* previousSource = nullptr;
    CRecordingElement* root = nullptr;
    CMessageRecorder<CMainMenuPanel>* panel = nullptr;
};
