// The login phase played through its windows inside the real application: its main window,
// device, message loop, task tree, game socket and login-flow host, against the loopback servers
// of the login flow. The start screen's own command leaves it for the login; from there the
// windows open as the flow opens them and are driven as a user drives them, with clicks and keys
// from the X test tool: the login server's pages, the login window (account and password typed),
// the web notices, a world, a server and character select, whose OK asks to enter the world.
// A click that does not show within a few seconds (another program holding the desktop's focus)
// is replaced by the window's own command, and said so; a window that stays open after its action
// (the server list behind the wait box, character select until the world is entered) says when
// the action has shown, so that a click that arrived is never repeated. The servers' records are checked, ending with the
// enter-world request of the chosen character. A program of its own, so that the application
// starts in a fresh process as the real one does.
#include "Client/App/AppProfile.h"
#include "Client/App/Benchmark/PresetChooserWindow.h"
#include "Client/App/BenchmarkApp.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Actor/Actor.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Base/VectorMath.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Visual/Cameras/CameraTask.h"
#include "Client/Visual/Cameras/GameCamera.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeCommands.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakePanel.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeWindow.h"
#include "Client/UI/Windows/CharacterMake/NamePanel.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPresets.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewSource.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "Client/UI/Windows/CharacterSelect/CharacterInfoPanel.h"
#include "Client/UI/Windows/CharacterSelect/CharacterSelectWindow.h"
#include "Client/UI/Windows/CharacterSelect/CharacterSlotWindow.h"
#include "Client/UI/Windows/MainMenu/MainMenuPanel.h"
#include "Client/UI/Windows/PreGame/AgreementWindow.h"
#include "Client/UI/Windows/PreGame/LoginWindow.h"
#include "Client/UI/Windows/PreGame/MessagePagesWindow.h"
#include "Client/UI/Windows/PreGame/ServerListWindow.h"
#include "Client/UI/Windows/PreGame/WorldListWindow.h"
#include "Support/DevicePixels.h"
#include "Support/LoginFlowServers.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/SampleData.h"
#include "tools/DataBuilder/Runs/SampleWebReply.h"
#include "tools/DataWriters/Messages/CharacterRequestWriters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using Bytes = testing_support::LoopbackRecordServer::Bytes;

// The windows' OK command, which their OK buttons and Enter send.
constexpr int32_t kOkCommand = 0x50032;
// The two characters of the account: slots 0 and 2 (1 and 3 on the wire); the larger order value
// makes slot 2 the chosen one.
constexpr int32_t kFirstCharacter = 0x01000011;
constexpr int32_t kChosenCharacter = 0x01000013;
constexpr int32_t kChosenSlot = 2;
// How long one action may take to show before the window's own command stands in for it.
constexpr DWORD kActionMs = 4000;
// The preview actors of the slots: 32 + slot.
constexpr uint32_t kPreviewActorBase = 32;
// Character make: the preset chosen, the part and colour pages changed, the given name and the
// birthday typed; the new character the world server lists afterwards in the empty slot 1.
constexpr int32_t kMadePreset = 3;
constexpr int32_t kPartPage = 1;     // part 9
constexpr int32_t kColourPage = 4;   // colour 9
constexpr int32_t kNameMenuButton = 9;
constexpr int32_t kMadeCharacter = 0x01000015;
constexpr int32_t kMadeMonth = 4;
constexpr int32_t kMadeDay = 12;
// How long the scene is given to settle (the preview actors fade in and out in half a second).
constexpr DWORD kSceneSettleMs = 2500;

// A screen rectangle, for the parts of the frame the windows cover.
struct S_SCREEN_RECT {
    int x0, y0, x1, y1;
    bool Holds(int x, int y) const { return x >= x0 && y >= y0 && x < x1 && y < y1; }
};

S_SCREEN_RECT RectOf(const CUIElement* e)
{
    const CUIPoint p = e->GetScreenPosition();
    return {int(p.x), int(p.y), int(p.x + e->GetSize().x), int(p.y + e->GetSize().y)};
}

// Keeps the frame as a 24-bit BMP under artefacts/ beside the test program; the path, empty when
// it could not be written.
std::wstring SaveArtefact(const testing_support::S_TARGET_PIXELS& frame, const wchar_t* name)
{
    CreateDirectoryW((testing_support::ProgramFolder() + L"artefacts").c_str(), nullptr);
    const std::wstring path = testing_support::ProgramFolder() + L"artefacts\\" + name;
    const uint32_t row = (frame.nWidth * 3 + 3) & ~3u;
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + row * frame.nHeight;
    ih.biSize = sizeof(ih);
    ih.biWidth = LONG(frame.nWidth);
    ih.biHeight = LONG(frame.nHeight);
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biSizeImage = row * frame.nHeight;
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (f == nullptr)
        return L"";
    fwrite(&fh, sizeof(fh), 1, f);
    fwrite(&ih, sizeof(ih), 1, f);
    std::vector<uint8_t> line(row, 0);
    for (uint32_t y = frame.nHeight; y-- > 0;) {
        for (uint32_t x = 0; x < frame.nWidth; ++x) {
            const uint32_t p = frame.pixels[size_t(y) * frame.nWidth + x];
            line[x * 3] = uint8_t(p), line[x * 3 + 1] = uint8_t(p >> 8), line[x * 3 + 2] = uint8_t(p >> 16);
        }
        fwrite(line.data(), line.size(), 1, f);
    }
    fclose(f);
    return path;
}

bool Differs(uint32_t a, uint32_t b)
{
    const auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
    return std::abs(channel(a, 16) - channel(b, 16)) + std::abs(channel(a, 8) - channel(b, 8)) +
               std::abs(channel(a, 0) - channel(b, 0)) >
           24;
}

std::vector<tools::CharacterListEntry> TwoCharacters()
{
    tools::CharacterListEntry first = testing_support::SampleListedCharacter();
    first.characterId = kFirstCharacter;
    first.slot = 1;
    first.value = 3;
    first.nameFirst = "Anel";
    first.nameSecond = "Mora";
    tools::CharacterListEntry chosen = first;
    chosen.characterId = kChosenCharacter;
    chosen.slot = 3;
    chosen.value = 8;
    chosen.nameFirst = "Tisk";
    return {first, chosen};
}

std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

int32_t ReadBig32(const Bytes& bytes, size_t at)
{
    return static_cast<int32_t>((uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) |
                                (uint32_t(bytes[at + 2]) << 8) | uint32_t(bytes[at + 3]));
}

bool Has(const std::vector<Bytes>& records, uint8_t category, int id = -1)
{
    for (const Bytes& r : records)
        if (!r.empty() && r[0] == category && (id < 0 || (r.size() > 1 && r[1] == id)))
            return true;
    return false;
}

// Starts the X test tool with the arguments; nothing waits for it.
bool StartXdotool(const std::wstring& args)
{
    std::wstring command = L"Z:\\usr\\bin\\xdotool " + args;
    std::vector<wchar_t> buffer(command.begin(), command.end());
    buffer.push_back(0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // Wine starts a Unix program without a Windows process: it gives no process handle and the
    // thread field holds no handle of ours (its value may be a live handle, such as the world
    // connection's socket), so only a real process's handles are closed.
    if (process.hProcess != nullptr) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return true;
}

class CLoginWindowsApp : public CBenchmarkApp {
public:
    // toEnterWorld: on through character select to the enter-world request; toMake: from
    // character select's create button through character make back to the list; otherwise the
    // run ends once the select scene asked for the character list.
    CLoginWindowsApp(std::wstring root, testing_support::LoginFlowServers& servers, bool toEnterWorld,
                     bool toMake = false)
        : m_Root(std::move(root)), m_Servers(servers), m_bToEnterWorld(toEnterWorld), m_bToMake(toMake)
    {
        free(const_cast<LPTSTR>(m_pszProfileName));
        m_pszProfileName = _wcsdup((m_Root + L"\\Calyxo.ini").c_str());
        WriteProfileString(L"Login", L"Server", Widen(servers.LoginAddress()).c_str());
        WriteProfileString(L"Login", L"Web", Widen(servers.WebHost()).c_str());
    }

    const char* GetMutexName() override { return m_Mutex.c_str(); }
    const char* GetMainWindowClassName() override { return "Calyxo Login Windows Run Test MainFrame"; }
    bool OpenIndexTables() override { return m_Files.OpenIndexTables(m_Root); }
    void SaveProfile() override {}
    void ReportBootError(int code) override { m_nBootError = code; }

    BOOL OnIdleHook(LONG lCount) override
    {
        const BOOL more = CBenchmarkApp::OnIdleHook(lCount);
        const DWORD now = GetTickCount();
        if (!m_bQuit) {
            Step(now);
            if (m_bDone || now - m_dwCreated > 180000) {
                m_bQuit = true;
                m_Where = Describe();
                PostQuitMessage(0);
            }
        }
        return more;
    }

    // Where the flow stands: the panel's windows, the game state and preview states, and what the
    // servers received.
    std::string Describe()
    {
        std::string text = "step " + m_Last + ", game state " + std::to_string(g_GameStateTask.GetState()) +
                           ", preview state " + std::to_string(g_CharacterPreviewTask.GetState()) + ", windows";
        if (CMainMenuPanel* panel = Panel()) {
            for (S_TASK_ADDRESS a : {kTaskMenuNotice, kTaskMenuLogin, kTaskMenuAgreement, kTaskMenuWorldList,
                                     kTaskMenuServerList, kTaskMenuCharacterSelect})
                if (CUIWindow* window = panel->GetChildWindow(a.nId)) {
                    text += " " + std::to_string(a.nId);
                    text += Boxes(window);
                }
            if (auto* make = dynamic_cast<CCharacterMakeWindow*>(panel->GetChildWindow(kTaskMenuCharacterMake.nId)))
                if (CCharacterMakePanel* makePanel = make->GetMakePanel())
                    if (CNamePanel* names = makePanel->GetNamePanel()) {
                        const std::wstring given = names->GetGivenEdit()->GetEditText();
                        text += " make: name panel" + Boxes(names) + " given \"" + std::string(given.begin(), given.end()) +
                                "\"" + Boxes(makePanel);
                    }
            text += "; panel" + Boxes(panel);
        }
        text += "; login";
        for (const Bytes& r : m_Servers.Login().Received())
            text += " " + std::to_string(r.empty() ? -1 : r[0]);
        text += "; secure";
        for (const Bytes& r : m_Servers.Secure().Received())
            text += " " + std::to_string(r.empty() ? -1 : r[0]);
        text += "; world";
        for (const Bytes& r : m_Servers.World().Received())
            text += " " + std::to_string(r.empty() ? -1 : r[0]) + "/" + std::to_string(r.size() > 1 ? r[1] : -1);
        return text;
    }

    std::wstring m_Root;
    testing_support::LoginFlowServers& m_Servers;
    bool m_bToEnterWorld = false;
    bool m_bToMake = false;
    bool m_bListAsked = false;
    // Character make: the part and colour values chosen, the make actor's look just before its
    // OK, and the slot names character select shows afterwards.
    int32_t m_nChosenPart = 0;
    int32_t m_nChosenColour = 0;
    tools::NewCharacterRequest m_Expected;
    bool m_bCreateAsked = false;
    std::wstring m_aMadeSlotNames[3];
    std::string m_Mutex = "Calyxo Login Windows Run Test Mutex " + std::to_string(GetCurrentProcessId());
    DWORD m_dwCreated = GetTickCount();
    int m_nBootError = 0;
    int m_nFramesInZone = 0;
    bool m_bLeftStart = false;
    bool m_bQuit = false;
    bool m_bDone = false;
    std::string m_Where;
    std::string m_Last = "start screen";
    // What the flow showed, in order: one entry per window step taken.
    std::vector<std::string> m_Steps;
    // Actions that the window's own command took over, by step.
    std::vector<std::string> m_Replaced;
    std::vector<std::wstring> m_Pages;
    int32_t m_nSelectedSlot = -1;
    std::wstring m_aSlotNames[3];
    bool m_bEnterAsked = false;
    // Character select's frame with the preview actors standing in the scene, and the same view
    // with them faded out; the windows' rectangles and the actors' projected feet.
    testing_support::S_TARGET_PIXELS m_WithActors, m_WithoutActors;
    std::vector<S_SCREEN_RECT> m_Covered;
    POINT m_aFeet[3] = {};
    bool m_abProjected[3] = {};
    std::wstring m_ScenePath;

private:
    // The texts of the message boxes a window shows.
    static std::string Boxes(CTaskNode* window)
    {
        std::string text;
        for (int i = 0; i < window->GetChildCount(); ++i)
            if (auto* box = dynamic_cast<CUIMessageBox*>(window->GetChildAt(i)))
                if (!box->IsOwnHidden()) {
                    const wchar_t* t = box->GetDescription().pszText;
                    const std::wstring w = t != nullptr ? t : L"";
                    text += " box \"" + std::string(w.begin(), w.end()) + "\"";
                }
        return text;
    }

    static CMainMenuPanel* Panel()
    {
        return dynamic_cast<CMainMenuPanel*>(g_RootTask.FindInTree(kTaskMainMenu));
    }
    template <class T> static T* Window(S_TASK_ADDRESS address)
    {
        CMainMenuPanel* panel = Panel();
        return panel != nullptr ? dynamic_cast<T*>(panel->GetChildWindow(address.nId)) : nullptr;
    }

    POINT ScreenPoint(const CUIElement* e, float dx, float dy) const
    {
        const CUIPoint p = e->GetScreenPosition();
        POINT s = {LONG(p.x + dx), LONG(p.y + dy)};
        ClientToScreen(m_pMainWnd->GetSafeHwnd(), &s);
        return s;
    }

    // Clicks the element (at its middle unless a point inside it is given), then types the text
    // when one is given.
    void ClickAndType(const CUIElement* e, const char* text = nullptr, float dx = -1.0f, float dy = -1.0f)
    {
        const POINT p = ScreenPoint(e, dx >= 0 ? dx : 0.5f * e->GetSize().x, dy >= 0 ? dy : 0.5f * e->GetSize().y);
        SetForegroundWindow(m_pMainWnd->GetSafeHwnd());
        std::wstring args = L"mousemove " + std::to_wstring(p.x) + L" " + std::to_wstring(p.y) + L" click 1";
        if (text != nullptr)
            args += L" sleep 0.3 type --delay 40 " + Widen(text);
        StartXdotool(args);
    }

    // One action of a step: started once, then given time to show (done() holds); when it has
    // not shown in time the fallback does it through the window's own path.
    void Act(const std::string& name, const std::function<bool()>& done, const std::function<void()>& act,
             const std::function<void()>& fallback, DWORD now)
    {
        if (m_Last != name) {
            m_Last = name;
            m_Steps.push_back(name);
            m_dwActed = now;
            m_bReplaced = false;
            act();
            return;
        }
        if (done() || m_bReplaced || now - m_dwActed < kActionMs)
            return;
        m_Replaced.push_back(name);
        std::printf("the click or keys of \"%s\" did not arrive; the window's own command stands in\n", name.c_str());
        m_bReplaced = true;
        fallback();
    }

    static void Command(CUIWindow* window, int32_t code)
    {
        window->HandleMessage(S_TASK_MESSAGE(window->GetClassCode(), window->GetId(), TASK_KIND_DATA, code));
    }

    void Step(DWORD now)
    {
        // The start screen is up once its zone is entered; its own command leaves it for the login.
        if (!m_bLeftStart) {
            if (g_GraphicsTask.GetState() == 2 && ++m_nFramesInZone > 30 && now - m_dwCreated > 500) {
                m_bLeftStart = true;
                m_Steps.push_back("start screen");
                S_TASK_MESSAGE leave(kTaskPresetChooser, TASK_KIND_DATA, START_CMD_TO_MAIN_MENU);
                SendTaskMessage(leave);
            }
            return;
        }
        // The select scene's first step asks the request router for the character list (state 2).
        if (g_CharacterPreviewTask.GetState() == 2 && Has(m_Servers.World().Received(), 1, 1))
            m_bListAsked = true;
        if (m_bListAsked && !m_bToEnterWorld && !m_bToMake) {
            m_bDone = true;
            return;
        }
        m_bEnterAsked = m_bEnterAsked || Has(m_Servers.World().Received(), 2, 4);
        if (m_bEnterAsked) {
            // Done once the world server answered the entry (the panel takes the result 1 by
            // switching itself off) and the preview task waits in state 14.
            CMainMenuPanel* panel = Panel();
            m_bDone = g_CharacterPreviewTask.GetState() == 14 && panel != nullptr && panel->IsDisabled();
            return;
        }
        if (auto* pages = Window<CMessagePagesWindow>(kTaskMenuNotice)) {
            const std::wstring shown = pages->GetView()->GetText();
            const std::string name = "pages: " + std::to_string(m_Pages.size());
            if (m_Pages.empty() || m_Pages.back() != shown) {
                m_Pages.push_back(shown);
                m_Last.clear();
            }
            Act(
                "page " + std::to_string(m_Pages.size()), [] { return false; },
                [&] { ClickAndType(pages->GetOkButton()); }, [&] { Command(pages, kOkCommand); }, now);
            return;
        }
        if (auto* login = Window<CLoginWindow>(kTaskMenuLogin)) {
            CUIEditBox* account = login->GetAccountField();
            CUIEditBox* password = login->GetPasswordField();
            if (std::wstring(account->GetEditText()).empty() || m_Last == "account") {
                if (std::wstring(account->GetEditText()) != L"player")
                    Act(
                        "account", [] { return false; }, [&] { ClickAndType(account, "player"); },
                        [&] { account->SetEditText(L"player"); }, now);
                else
                    m_Last = "account typed";
                return;
            }
            if (std::wstring(password->GetEditText()).empty() || m_Last == "password") {
                if (std::wstring(password->GetEditText()) != L"secret")
                    Act(
                        "password", [] { return false; }, [&] { ClickAndType(password, "secret"); },
                        [&] { password->SetEditText(L"secret"); }, now);
                else
                    m_Last = "password typed";
                return;
            }
            Act(
                "login", [] { return false; }, [&] { ClickAndType(login->GetOkButton()); },
                [&] { Command(login, kOkCommand); }, now);
            return;
        }
        if (auto* agreement = Window<CAgreementWindow>(kTaskMenuAgreement)) {
            Act(
                "agreement", [] { return false; }, [&] { ClickAndType(agreement->GetAcceptButton()); },
                [&] { Command(agreement, kOkCommand); }, now);
            return;
        }
        if (auto* worlds = Window<CWorldListWindow>(kTaskMenuWorldList)) {
            CUIListView* list = worlds->GetList();
            if (list->GetSelectedRow() != 0) {
                Act(
                    "world row", [] { return false; },
                    [&] { ClickAndType(list, nullptr, 60.0f, list->RowTop(0) + 0.5f * list->GetRowHeight()); },
                    [&] { list->SelectRow(0); }, now);
                return;
            }
            Act(
                "world", [] { return false; }, [&] { ClickAndType(worlds->GetOkButton()); },
                [&] { Command(worlds, kOkCommand); }, now);
            return;
        }
        if (auto* servers = Window<CServerListWindow>(kTaskMenuServerList)) {
            // The list stays open behind the panel's wait box while the world is entered: the
            // choice has arrived once the game state left its idle state for the connection.
            Act(
                "server", [] { return g_GameStateTask.GetState() != 0; },
                [&] { ClickAndType(servers->GetOkButton()); }, [&] { Command(servers, kOkCommand); }, now);
            return;
        }
        if (m_bToMake) {
            StepMake(now);
            return;
        }
        if (auto* select = Window<CCharacterSelectWindow>(kTaskMenuCharacterSelect)) {
            CCharacterSlotWindow* slots = select->GetSlotWindow();
            // The slots are filled once the list's characters stand in the scene.
            if (slots == nullptr || slots->GetSelectedSlot() < 0 || slots->GetOkButton()->IsDisabled())
                return;
            if (m_nSelectedSlot < 0) {
                m_nSelectedSlot = slots->GetSelectedSlot();
                for (int i = 0; i < 3; ++i)
                    m_aSlotNames[i] = slots->GetNameLabel(i)->GetText();
            }
            if (!CaptureScene(select, now))
                return;
            // The window stays until the world is entered: the click has arrived once the world
            // server has the enter-world request.
            Act(
                "enter", [&] { return Has(m_Servers.World().Received(), 2, 4); },
                [&] { ClickAndType(slots->GetOkButton()); }, [&] { Command(select, kOkCommand); }, now);
        }
    }

    // Character select's create button, the preset, one part, one colour, the name panel and the
    // make panel's OK; then back in character select, done once it lists the new character.
    void StepMake(DWORD now)
    {
        m_bCreateAsked = m_bCreateAsked || Has(m_Servers.World().Received(), 2, 2);
        if (auto* select = Window<CCharacterSelectWindow>(kTaskMenuCharacterSelect)) {
            CCharacterSlotWindow* slots = select->GetSlotWindow();
            if (slots == nullptr || slots->GetSelectedSlot() < 0 || select->IsDisabled())
                return;
            if (m_bCreateAsked) {
                for (int i = 0; i < 3; ++i)
                    m_aMadeSlotNames[i] = slots->GetNameLabel(i)->GetText();
                m_bDone = m_aMadeSlotNames[1] != L"--------" && g_CharacterPreviewTask.GetState() == 14;
                return;
            }
            if (m_nSelectedSlot < 0) {
                m_nSelectedSlot = slots->GetSelectedSlot();
                for (int i = 0; i < 3; ++i)
                    m_aSlotNames[i] = slots->GetNameLabel(i)->GetText();
            }
            if (slots->GetSelectedSlot() != 1 || m_Last == "empty slot") {
                Act(
                    "empty slot", [&] { return slots->GetSelectedSlot() == 1; },
                    [&] { ClickAndType(slots->GetSlotButton(1)); }, [&] { slots->GetGroup()->Select(1); }, now);
                if (slots->GetSelectedSlot() == 1)
                    m_Last = "empty slot chosen";
                return;
            }
            Act(
                "create", [] { return g_CharacterPreviewTask.GetState() != 14; },
                [&] { ClickAndType(slots->GetCreateButton()); },
                [&] { Command(select, 0x50034); }, now);
            return;
        }
        auto* make = Window<CCharacterMakeWindow>(kTaskMenuCharacterMake);
        if (make == nullptr || m_bCreateAsked)
            return;
        // The picker takes input in state 36; its own command chooses the preset (the characters
        // stand in the scene, where the pick needs the graphics task's actor pick).
        if (g_CharacterPreviewTask.GetMakeActorId() == 0) {
            if (g_CharacterPreviewTask.GetState() == CCharacterPreviewTask::PREVIEW_STATE_PICKING)
                Act(
                    "preset", [] { return g_CharacterPreviewTask.GetMakeActorId() != 0; },
                    [] {
                        PostTaskMessage(S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_DATA,
                                                       CCharacterPreviewTask::PREVIEW_OP_CHOOSE_PRESET, kMadePreset));
                    },
                    [] {}, now);
            return;
        }
        CCharacterMakePanel* panel = make->GetMakePanel();
        if (panel == nullptr || g_CharacterPreviewTask.GetState() != CCharacterPreviewTask::PREVIEW_STATE_MAKING ||
            !panel->IsVisible() || panel->GetRevealStep() != CCharacterMakePanel::kRevealDone)
            return;
        // One part and one colour, through the page's choice as its OK gives it (close 1).
        if (m_nChosenPart == 0) {
            m_nChosenPart = g_CharacterPreviewTask.GetLookPart9() % 18 + 1;
            m_Steps.push_back("part");
            panel->HandleMessage(S_TASK_MESSAGE(kTaskMakePanel, TASK_KIND_DATA, MAKE_CMD_CHOICE, kPartPage,
                                                m_nChosenPart - 1, 1));
            return;
        }
        if (m_nChosenColour == 0) {
            m_nChosenColour = g_CharacterPreviewTask.GetLookColour9() % 12 + 1;
            m_Steps.push_back("colour");
            panel->HandleMessage(S_TASK_MESSAGE(kTaskMakePanel, TASK_KIND_DATA, MAKE_CMD_CHOICE, kColourPage,
                                                m_nChosenColour - 1, 1));
            return;
        }
        CNamePanel* names = panel->GetNamePanel();
        if (names == nullptr)
            return;
        wchar_t given[32] = {};
        g_CharacterPreviewTask.GetGivenName(given, 32);
        if (std::wstring(given) != L"Vela") {
            if (!names->IsVisible() && m_Last != "given name" && m_Last != "name ok") {
                m_Steps.push_back("name panel");
                m_Last = "name panel";
                panel->HandleMessage(S_TASK_MESSAGE(kTaskMakePanel, TASK_KIND_DATA, MAKE_CMD_MENU, kNameMenuButton));
                return;
            }
            if (!names->IsVisible())
                return;
            if (std::wstring(names->GetGivenEdit()->GetEditText()) != L"Vela") {
                Act(
                    "given name", [&] { return std::wstring(names->GetGivenEdit()->GetEditText()) == L"Vela"; },
                    [&] { ClickAndType(names->GetGivenEdit(), "Vela"); },
                    [&] { names->GetGivenEdit()->SetEditText(L"Vela"); }, now);
                return;
            }
            names->GetMonthEdit()->SetInt(kMadeMonth);
            names->GetDayEdit()->SetInt(kMadeDay);
            Act(
                "name ok", [&] { return !names->IsVisible(); }, [&] { ClickAndType(names->GetOkButton()); },
                [&] { names->HandleMessage(S_TASK_MESSAGE(kTaskNamePanel, TASK_KIND_DATA, MAKE_CMD_NAME_CLOSED)); },
                now);
            return;
        }
        if (m_Expected.nameSecond.empty())
            m_Expected = ExpectedRequest();
        Act(
            "make ok", [&] { return Has(m_Servers.World().Received(), 2, 2); },
            [&] { ClickAndType(panel->GetOkButton()); },
            [&] { panel->HandleMessage(S_TASK_MESSAGE(kTaskMakePanel, TASK_KIND_DATA, MAKE_CMD_OK)); }, now);
    }

    // The request the made character should give: the chosen preset's row with the part, colour,
    // name and birthday chosen here; the part the preset leaves alone as the make actor has it.
    tools::NewCharacterRequest ExpectedRequest() const
    {
        const S_CHARACTER_PRESET& row = g_aCharacterPresets[kMadePreset - 1];
        tools::NewCharacterRequest r;
        wchar_t family[16] = {};
        g_CharacterPreviewTask.GetFamilyName(family, 16);
        const std::wstring f = family;
        r.nameFirst = std::string(f.begin(), f.end());
        r.nameSecond = "Vela";
        r.sex = row.nSex;
        r.lookWord = static_cast<int16_t>(row.nShapeSlider);
        r.value23 = static_cast<int16_t>(g_aPresetHeightSliders[kMadePreset - 1].nHeightSlider);
        r.look3 = kMadeMonth;
        r.look4 = kMadeDay;
        r.equip9Id = static_cast<uint8_t>(m_nChosenPart);
        r.equip9Value = static_cast<uint8_t>(m_nChosenColour);
        r.equip8Value = static_cast<uint8_t>(row.nLookColour8);
        r.equip8Id = static_cast<uint8_t>(row.nLookPart8);
        r.look5 = static_cast<uint8_t>(row.nVoiceType);
        r.look6 = static_cast<uint8_t>(g_CharacterPreviewTask.GetLookPart8B());
        r.equip10Value = static_cast<uint8_t>(row.nLookColour10);
        r.bodyType = row.nBodyType;
        r.look7 = static_cast<uint8_t>(row.nLookTone);
        return r;
    }

    qel2::CDX9GraphicsDevice* Device() const { return g_GraphicsTask.GetDevice(); }

    testing_support::S_TARGET_PIXELS ReadFrame() const
    {
        return Device() != nullptr ? testing_support::ReadBackBufferPixels(Device()->GetD3DDevice())
                                   : testing_support::S_TARGET_PIXELS();
    }

    // Where the preview actor of the slot stands on the screen: its model's position through the
    // scene camera (row vectors, as the device takes the matrices).
    bool ProjectFeet(int32_t slot, POINT& out) const
    {
        CActor* actor = g_GameStateTask.FindActor(kPreviewActorBase + uint32_t(slot));
        CActorModel* model = actor != nullptr ? actor->GetModel() : nullptr;
        const qel2::CCamera* camera = g_CameraTask.GetCamera(g_SceneRenderTask.GetCameraSlot());
        if (model == nullptr || camera == nullptr || m_WithActors.nWidth == 0)
            return false;
        const S_VECTOR4& p = model->m_vPosition;
        const S_MATRIX44& m = camera->mViewProjection;
        float clip[4];
        for (int j = 0; j < 4; ++j)
            clip[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
        if (clip[3] <= 0.0f)
            return false;
        out.x = LONG((clip[0] / clip[3] * 0.5f + 0.5f) * float(m_WithActors.nWidth));
        out.y = LONG((0.5f - clip[1] / clip[3] * 0.5f) * float(m_WithActors.nHeight));
        return true;
    }

    // Character select with the scene behind it: the frame is kept with the actors standing, then
    // again with them faded out, then they come back. True once done.
    bool CaptureScene(CCharacterSelectWindow* select, DWORD now)
    {
        if (m_dwSelectShown == 0)
            m_dwSelectShown = now;
        ICharacterPreviewSource& source = GetCharacterPreviewSource();
        switch (m_nSceneStep) {
        case 0:
            if (now - m_dwSelectShown < kSceneSettleMs)
                return false;
            m_WithActors = ReadFrame();
            m_ScenePath = SaveArtefact(m_WithActors, L"character_select_scene.bmp");
            std::printf("character select frame saved to %ls\n", m_ScenePath.c_str());
            m_Covered = {RectOf(select->GetSlotWindow()), RectOf(select->GetInfoPanel())};
            for (int32_t slot = 0; slot < 3; ++slot)
                m_abProjected[slot] = ProjectFeet(slot, m_aFeet[slot]);
            for (int32_t slot = 0; slot < 3; ++slot)
                source.SetTargetOpacity(kPreviewActorBase + uint32_t(slot), 0.0f);
            m_dwSceneAt = now;
            m_nSceneStep = 1;
            return false;
        case 1:
            if (now - m_dwSceneAt < kSceneSettleMs)
                return false;
            m_WithoutActors = ReadFrame();
            for (int32_t slot = 0; slot < 3; ++slot)
                source.SetTargetOpacity(kPreviewActorBase + uint32_t(slot), 1.0f);
            m_dwSceneAt = now;
            m_nSceneStep = 2;
            return false;
        case 2:
            if (now - m_dwSceneAt < 1000)
                return false;
            m_nSceneStep = 3;
            return true;
        default:
            return true;
        }
    }

    DWORD m_dwActed = 0;
    bool m_bReplaced = false;
    DWORD m_dwSelectShown = 0;
    DWORD m_dwSceneAt = 0;
    int m_nSceneStep = 0;
};

// The pixels that the preview actors change, outside the windows' rectangles, near a point.
int ActorPixelsNear(const CLoginWindowsApp& app, POINT at, int radius)
{
    const testing_support::S_TARGET_PIXELS& a = app.m_WithActors;
    const testing_support::S_TARGET_PIXELS& b = app.m_WithoutActors;
    if (a.nWidth != b.nWidth || a.nHeight != b.nHeight || a.pixels.empty())
        return 0;
    int n = 0;
    for (int y = std::max(0, int(at.y) - radius); y < std::min(int(a.nHeight), int(at.y) + radius); ++y)
        for (int x = std::max(0, int(at.x) - radius); x < std::min(int(a.nWidth), int(at.x) + radius); ++x) {
            bool covered = false;
            for (const S_SCREEN_RECT& r : app.m_Covered)
                covered = covered || r.Holds(x, y);
            n += !covered && Differs(a.At(x, y), b.At(x, y)) ? 1 : 0;
        }
    return n;
}

// The servers of the flow, the sample data and the http switch, for one run of the application.
class LoginWindowsRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_Root = std::wstring(temp) + L"calyxo-login-windows-" + std::to_wstring(GetCurrentProcessId());
        std::filesystem::remove_all(m_Root);
        std::string error;
        ASSERT_TRUE(tools::BuildSampleData(std::filesystem::path(m_Root).string(), error)) << error;
        // The sample reply, dated today, with its first world open to the account (state word 0),
        // so that the world list lets the user enter it.
        const std::time_t now = std::time(nullptr);
        const std::tm today = *std::gmtime(&now);
        tools::S_WEB_REPLY_DESC reply =
            tools::MakeSampleWebReply(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
        ASSERT_FALSE(reply.dated.empty());
        reply.dated[0].value2 = 0;
        testing_support::S_LOGIN_FLOW_ANSWERS answers;
        answers.characters = TwoCharacters();
        tools::CharacterListEntry made = answers.characters[0];
        made.characterId = kMadeCharacter;
        made.slot = 2;
        made.value = 1;
        made.nameFirst = "Anel";
        made.nameSecond = "Vela";
        answers.created = {made};
        m_pServers = std::make_unique<testing_support::LoginFlowServers>(tools::BuildWebReplyText(reply), answers);
        // Web requests go over http, which the fetcher allows to a loopback host only.
        const DWORD on = 1;
        RegSetKeyValueW(HKEY_CURRENT_USER, kSpecialSwitchesKey, L"HTTP", REG_DWORD, &on, sizeof on);
    }
    void TearDown() override
    {
        PostedQueueClear();
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kSpecialSwitchesKey, L"HTTP");
        m_pServers.reset();
        std::filesystem::remove_all(m_Root);
    }
    static void PrintFlow(const CLoginWindowsApp& app)
    {
        std::printf("flow:");
        for (const std::string& s : app.m_Steps)
            std::printf(" [%s]", s.c_str());
        std::printf("\n");
        if (!app.m_Replaced.empty())
            std::printf("%zu actions took the windows' own commands\n", app.m_Replaced.size());
    }
    // What the login phase's windows led to, up to the world entry.
    void ExpectLoginPhase(const CLoginWindowsApp& app)
    {
        // The login server's two pages, then the closing page; the two web notices.
        ASSERT_GE(app.m_Pages.size(), 5u) << app.m_Where;
        EXPECT_EQ(L"Welcome to the sample servers.", app.m_Pages[0]);
        EXPECT_EQ(L"Please keep your account to yourself.", app.m_Pages[1]);
        // The login server: the request list, the version, and the chosen world's server list.
        const std::vector<Bytes> login = m_pServers->Login().Received();
        EXPECT_TRUE(Has(login, 21));
        EXPECT_TRUE(Has(login, 25));
        EXPECT_TRUE(Has(login, 20));
        // The typed account went to the web server, in the body of its one request.
        EXPECT_EQ(1, m_pServers->Web().Requests());
        EXPECT_NE(std::string::npos, m_pServers->Web().RequestBody().find("player")) << m_pServers->Web().RequestBody();
        // The chosen server's world entry.
        EXPECT_TRUE(Has(m_pServers->World().Received(), 1, 1));
    }

    std::wstring m_Root;
    std::unique_ptr<testing_support::LoginFlowServers> m_pServers;
};

} // namespace

// One application per process, as in the real program: the game set-up binds its hosts to the
// first application object, so the process runs one flow; the enabled flow goes from the login
// server's pages through the select scene's character list to the world entry.
TEST_F(LoginWindowsRun, CharacterSelectEntersTheWorldWithTheChosenCharacter)
{
    CLoginWindowsApp app(m_Root, *m_pServers, true);
    app.m_hInstance = GetModuleHandle(nullptr);
    ASSERT_TRUE(app.InitInstance()) << "boot error " << app.m_nBootError;
    app.Run();
    PrintFlow(app);
    ASSERT_TRUE(app.m_bDone) << app.m_Where;
    ExpectLoginPhase(app);
    // Character select listed both characters and chose the one with the larger order value.
    EXPECT_EQ(kChosenSlot, app.m_nSelectedSlot);
    EXPECT_NE(std::wstring::npos, app.m_aSlotNames[0].find(L"Anel")) << app.m_aSlotNames[0];
    EXPECT_EQ(L"--------", app.m_aSlotNames[1]);
    EXPECT_NE(std::wstring::npos, app.m_aSlotNames[2].find(L"Tisk")) << app.m_aSlotNames[2];

    // The two characters stand in the select scene behind the window: each one's preview actor
    // changes the frame around its feet where no window covers it, and the empty slot has none.
    EXPECT_FALSE(app.m_ScenePath.empty()) << "the frame could not be kept";
    for (int32_t slot : {0, 2}) {
        ASSERT_TRUE(app.m_abProjected[slot]) << "slot " << slot << " has no preview actor in the scene";
        const POINT feet = app.m_aFeet[slot];
        EXPECT_GT(ActorPixelsNear(app, {feet.x, feet.y - 60}, 90), 150)
            << "slot " << slot << "'s character is not drawn near (" << feet.x << ", " << feet.y << ")";
    }
    EXPECT_FALSE(app.m_abProjected[1]) << "the empty slot has a preview actor";

    // The world server: the entry 1/1, the character list 2/7, and last the enter-world
    // request 2/4 for the chosen character.
    const std::vector<Bytes> world = m_pServers->World().Received();
    EXPECT_TRUE(Has(world, 1, 1));
    EXPECT_TRUE(Has(world, 2, 7));
    ASSERT_FALSE(world.empty());
    const Bytes& last = world.back();
    ASSERT_GE(last.size(), 8u);
    EXPECT_EQ(2, last[0]);
    EXPECT_EQ(4, last[1]);
    EXPECT_EQ(kChosenCharacter, ReadBig32(last, 4));
}

// From character select's create button through character make: a preset, one part and one
// colour, the name and the birthday, the make panel's OK; the world server receives request 2/2
// with the whole look and character select then lists the new character.
// The make flow needs an application of its own, so it runs in a child process of this program
// (the variable marks the child) and the parent checks the child's outcome.
TEST_F(LoginWindowsRun, CharacterMakeSendsTheNewCharacterAndCharacterSelectListsIt)
{
    if (GetEnvironmentVariableW(L"CALYXO_LOGIN_RUN_CHILD", nullptr, 0) == 0) {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring line = L"\"" + std::wstring(self) +
                            L"\" --gtest_filter=LoginWindowsRun.CharacterMakeSendsTheNewCharacterAndCharacterSelectListsIt";
        std::vector<wchar_t> buffer(line.begin(), line.end());
        buffer.push_back(0);
        SetEnvironmentVariableW(L"CALYXO_LOGIN_RUN_CHILD", L"1");
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        const BOOL started =
            CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
        SetEnvironmentVariableW(L"CALYXO_LOGIN_RUN_CHILD", nullptr);
        ASSERT_TRUE(started);
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        EXPECT_EQ(0u, code) << "the make flow failed in its own process (its output is above)";
        return;
    }
    CLoginWindowsApp app(m_Root, *m_pServers, false, true);
    app.m_hInstance = GetModuleHandle(nullptr);
    ASSERT_TRUE(app.InitInstance()) << "boot error " << app.m_nBootError;
    app.Run();
    PrintFlow(app);
    ASSERT_TRUE(app.m_bDone) << app.m_Where;
    ExpectLoginPhase(app);
    EXPECT_EQ(L"--------", app.m_aSlotNames[1]);

    // Request 2/2 as the writers lay it out, with the serial the client gave it; the creation
    // option is the router's own choice and is taken as sent.
    const std::vector<Bytes> world = m_pServers->World().Received();
    const Bytes* request = nullptr;
    for (const Bytes& r : world)
        if (r.size() >= 4 && r[0] == 2 && r[1] == 2)
            request = &r;
    ASSERT_NE(nullptr, request);
    tools::NewCharacterRequest expected = app.m_Expected;
    expected.serial = static_cast<uint16_t>(((*request)[2] << 8) | (*request)[3]);
    expected.option = request->back();
    EXPECT_EQ(tools::WriteNewCharacterRequest(expected), *request);
    // The family part is the account's, from its first listed character.
    EXPECT_EQ("Anel", expected.nameFirst);

    // The next list names the new character in the slot that was empty.
    size_t lists = 0;
    for (const Bytes& r : world)
        lists += r.size() >= 2 && r[0] == 2 && r[1] == 7 ? 1 : 0;
    EXPECT_EQ(2u, lists);
    EXPECT_NE(std::wstring::npos, app.m_aMadeSlotNames[1].find(L"Vela")) << app.m_aMadeSlotNames[1];
    EXPECT_NE(std::wstring::npos, app.m_aMadeSlotNames[0].find(L"Anel")) << app.m_aMadeSlotNames[0];
    EXPECT_NE(std::wstring::npos, app.m_aMadeSlotNames[2].find(L"Tisk")) << app.m_aMadeSlotNames[2];
}

}  // namespace CALYXO_TEST_FILE
