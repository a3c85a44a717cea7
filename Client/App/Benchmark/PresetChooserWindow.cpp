/*
 * Offers three benchmark presets and an exit as a column of buttons, with a panel that describes
 * the preset under the mouse. Clicks and hovers come back to HandleMessage as commands; a preset
 * click leads to ChoosePreset, which checks the machine and the data, applies the preset and
 * starts the replay, putting the old settings back if the start fails. The settings themselves
 * live in global option objects, not in the window. Build has to run before the window is laid
 * out, since it sets the size the start screen centres it by.
 */
#include "Client/App/Benchmark/PresetChooserWindow.h"

#include "Client/App/BenchmarkApp.h"
#include "Client/App/Benchmark/BenchmarkReport.h"
#include "Client/App/Benchmark/ImageButton.h"
#include "Client/App/Benchmark/PresetInfoPanel.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Formats/DataFileFormat.h"
#include "Client/Data/TextTables.h"
#include "Client/Data/UserOptions.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UITextureCache.h"
#include "Client/UI/Windows/Options/DisplayModeOption.h"
#include "Client/UI/Windows/Options/OptionApply.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

constexpr int kButtonSkinNormal = 190;
constexpr int kButtonSkinBackground = 191;
constexpr int kButtonSkinPressed = 192;
constexpr int kButtonSkinHover = 194;
constexpr float kButtonWidth = 388.0f;
constexpr float kButtonHeight = 40.0f;
constexpr int32_t kShaderLevel20 = 3; // the caps' level for pixel shader 2.0
constexpr int kNoShaderText = 430;
constexpr int kNoModeText = 429;
constexpr int kExitQuestionText = 431;
constexpr int kOkText = 272;
constexpr int32_t kMainMenuStart = 0x50003;
constexpr int kPresetOptionCount = 11; // bytes 167..177
// The text tables hold no text for runs that cannot be read, so this one is the program's own.
constexpr const wchar_t* kRunsUnreadableText =
    L"The benchmark cannot start: its recorded runs could not be read from the Data folder.";

struct S_BUTTON_DESC {
    int anImages[4];
    float fImageX;
    int32_t nClick;
    int32_t nHover;
    const char* pszName;
};

// Entries stand in button index order, which is also their order from top to bottom. Build and
// ReportButtons pair them with m_apButtons by that index.
const S_BUTTON_DESC kButtons[CPresetChooserWindow::BUTTON_COUNT] = {
    {{2122, 2123, 2123, 2122}, 86.0f, START_CMD_PRESET_1024, START_CMD_HOVER_1024, "start-preset-1024"},
    {{2124, 2125, 2125, 2124}, 86.0f, START_CMD_PRESET_1280, START_CMD_HOVER_1280, "start-preset-1280"},
    {{2126, 2127, 2127, 2126}, 86.0f, START_CMD_PRESET_800, START_CMD_HOVER_800, "start-preset-800"},
    {{1837, 1841, 1841, 1837}, 128.0f, START_CMD_EXIT, START_CMD_HOVER_EXIT, "start-exit"},
};

// Both pointers are borrowed, not owned. While one is null, the application's own object is used
// in its place.
const CDisplayModeList* s_pModes = nullptr;
const CFileDataManager* s_pFiles = nullptr;

const CFileDataManager* PresetDataFiles()
{
    if (s_pFiles != nullptr)
        return s_pFiles;
    CBenchmarkApp* app = GetBenchmarkApp();
    return app != nullptr ? &app->GetFileDataManager() : nullptr;
}

// The message for an index table the runs cannot do without, naming it as it lies in the
// program folder; empty when every table was read.
std::wstring UnreadTableText()
{
    const CFileDataManager* files = PresetDataFiles();
    // The archive number counts from 1, so 1 names kIndexTableNames[0], and 0 means there is
    // nothing to report. Having no data files object at all also gives 0.
    const int archive = files != nullptr ? files->FindUnreadIndexTable() : 0;
    if (archive == 0)
        return std::wstring();
    std::wstring text = L"The benchmark cannot start: ";
    // Each char is widened by itself, which is right only for plain ASCII names.
    for (const char* part : {datafile::kDataFolderName, "\\", datafile::kIndexTableNames[archive - 1]})
        for (const char* c = part; *c != '\0'; ++c)
            text += static_cast<wchar_t>(*c);
    return text + L" could not be read.";
}

} // namespace

// The object must stay alive until another call replaces it; null goes back to the application's
// files.
void SetPresetDataFiles(const CFileDataManager* files)
{
    s_pFiles = files;
}

void SetPresetDisplayModes(const CDisplayModeList* list)
{
    s_pModes = list;
}

const CDisplayModeList& GetPresetDisplayModes()
{
    // A static list, so the reference returned stays valid even with neither a list set nor an
    // application.
    static const CDisplayModeList s_Empty;
    if (s_pModes != nullptr)
        return *s_pModes;
    if (CBenchmarkApp* app = GetBenchmarkApp())
        return app->GetDisplayModeList();
    return s_Empty;
}

// Supplies the current mode list and count to the longer overload. Callers read a negative result
// as no such mode.
int FindFullScreenMode(int width, int height)
{
    return FindFullScreenMode(GetPresetDisplayModes(), g_DisplayModeOptions.nCount, width, height);
}

void ApplyPreset(CPresetInfoPanel* panel, int preset, int modeIndex)
{
    if (panel != nullptr)
        panel->ShowPreset(preset);
    // Without a full-screen mode of the preset's size the current mode stays.
    if (modeIndex >= 0) {
        g_DisplayModeOptions.nSelected = static_cast<uint8_t>(modeIndex);
        ApplyDisplayMode(0);
    }
    const S_BENCHMARK_PRESET& p = GetBenchmarkPreset(preset);
    // Fills bytes 167 to 177 from the preset, except the one option that presets leave at the
    // user's value.
    for (int i = 0; i < 11; ++i)
        if (kFirstPresetOption + i != kUnwrittenPresetOption)
            g_UserOptions.OptionBytes[kFirstPresetOption + i] = p.abOptions[i];
    // All the bytes are in place before the first of these calls, so none of them works from a mix
    // of old and new options.
    ApplyOption167(0);
    ApplyOption168(0);
    ApplyActorRange(0);
    ApplyEffectCount(0);
    ApplyGraphicsQuality(0);
    ApplyOption174(0);
    ApplyOption175(0);
    ApplyOption176(0);
    ApplyOption177(0);
}

CPresetChooserWindow::CPresetChooserWindow() : CUIWindow(kTaskPresetChooser) {}

void CPresetChooserWindow::Build()
{
    float y = 0.0f;
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        // The panel joins the children between the last preset button and the exit button.
        if (i == BUTTON_EXIT) {
            m_pPanel = new (std::nothrow) CPresetInfoPanel();
            if (m_pPanel != nullptr)
                AddChild(m_pPanel);
        }
        const S_BUTTON_DESC& d = kButtons[i];
        CImageButton* button = new (std::nothrow) CImageButton();
        // A button that could not be created leaves its slot null and takes no height, so the ones
        // after it close up.
        if (button == nullptr)
            continue;
        AddChild(button);
        const S_UI_FRAME_SKIN& normal = g_UIImageTable.GetFrameSkin(kButtonSkinNormal);
        button->SetStateSkins(normal, g_UIImageTable.GetFrameSkin(kButtonSkinHover),
                              g_UIImageTable.GetFrameSkin(kButtonSkinPressed), normal);
        button->SetFrameSkin(g_UIImageTable.GetFrameSkin(kButtonSkinBackground));
        button->SetStateImages(d.anImages[0], d.anImages[1], d.anImages[2], d.anImages[3]);
        button->SetImageOffset(CUIPoint(d.fImageX, 2.0f));
        button->SetPosition(CUIPoint(0.0f, y));
        button->SetSize(CUIPoint(kButtonWidth, kButtonHeight));
        // Notification 6 carries the click command and 9 the hover command, both answered in
        // HandleMessage.
        button->SetNotifyCommand(6, d.nClick);
        button->SetNotifyCommand(9, d.nHover);
        m_apButtons[i] = button;
        y += kButtonHeight;
    }
    // By now y is the height of the buttons that were built: four of them make 160.
    SetSize(CUIPoint(kButtonWidth, y));
    if (m_pPanel == nullptr || !m_pPanel->Build())
        return;
    m_pPanel->Show();
    // The start screen opens with a preset already applied.
    const int index1024 = FindFullScreenMode(1024, 768);
    // 1024x768 is preferred. The 800x600 lookup may fail too, and then ApplyPreset sets the
    // options but leaves the display mode alone.
    if (index1024 >= 0)
        ApplyPreset(m_pPanel, PRESET_1024, index1024);
    else
        ApplyPreset(m_pPanel, PRESET_800, FindFullScreenMode(800, 600));
}

// Stops with false at the first picture that has no texture or whose texture does not load; the
// ones after it are not tried.
bool CPresetChooserWindow::LoadButtonImages()
{
    for (const S_BUTTON_DESC& d : kButtons)
        for (int id : d.anImages) {
            const S_UI_IMAGE& image = g_UIImageTable.GetImage(id);
            if (image.nTextureId < 0 || !g_UITextureCache.Load(static_cast<uint32_t>(image.nTextureId)))
                return false;
        }
    return true;
}

// Called before a preset is applied, so that no second click can start another. Null slots belong
// to buttons that could not be created.
void CPresetChooserWindow::DisableButtons()
{
    for (CImageButton* button : m_apButtons)
        if (button != nullptr)
            button->SetDisabled(true);
}

void CPresetChooserWindow::EnableButtons()
{
    for (CImageButton* button : m_apButtons)
        if (button != nullptr)
            button->SetDisabled(false);
}

// okName is the name the box's button is reported under, which lets an unattended run tell which
// message came up.
void CPresetChooserWindow::ShowMessage(const wchar_t* text, const char* okName)
{
    const wchar_t* ok[1] = {GetText1(kOkText)};
    CUIMessageBox* box = OpenMessageBoxEx(nullptr, text, 1, ok, 0, nullptr);
    if (box != nullptr)
        ReportBenchmarkRect(okName, box->GetButton(0));
}

// The checks that change nothing come first, so each early return leaves the settings and the
// buttons as they were. Only after them are the old values saved, the buttons disabled and the
// preset applied.
void CPresetChooserWindow::ChoosePreset(int preset)
{
    // The 800 preset asks for no shader level. For the others a failed caps query counts the same
    // as a level that is too low.
    if (preset != PRESET_800) {
        S_GRAPHICS_CAPS caps = {};
        if (!g_GraphicsTask.GetCaps(caps) || caps.nPsLevel < kShaderLevel20) {
            ShowMessage(GetText1(kNoShaderText), "start-no-shader-ok");
            return;
        }
    }
    const S_BENCHMARK_PRESET& p = GetBenchmarkPreset(preset);
    const int index = FindFullScreenMode(p.nWidth, p.nHeight);
    // Stricter than Build, which accepts a missing mode: a run is refused unless the preset's
    // exact size is available.
    if (index < 0) {
        ShowMessage(GetText1(kNoModeText), "start-no-mode-ok");
        return;
    }
    // Every archive holds files the runs read (their streams, the characters, the world, the
    // sounds): with a table that did not load they would play with parts missing and end with a
    // score that compares with nothing.
    const std::wstring unread = UnreadTableText();
    if (!unread.empty()) {
        ShowMessage(unread.c_str(), "start-no-runs-ok");
        return;
    }
    // What the preset changes, kept to give the screen back as it was when the runs cannot start.
    const uint8_t shownMode = g_DisplayModeOptions.nSelected;
    // Saved before ApplyPreset overwrites them; a copy taken any later would hold the preset's own
    // values.
    uint8_t shownOptions[kPresetOptionCount];
    std::copy_n(g_UserOptions.OptionBytes + kFirstPresetOption, kPresetOptionCount, shownOptions);
    DisableButtons();
    ApplyPreset(m_pPanel, preset, index);
    // On success the buttons stay disabled, since the replay takes over from here.
    if (StartBenchmarkReplay())
        return;
    // The recorded runs cannot be read: nothing will play, so the user gets the screen back with
    // the reason instead of four dead buttons.
    std::copy_n(shownOptions, kPresetOptionCount, g_UserOptions.OptionBytes + kFirstPresetOption);
    g_DisplayModeOptions.nSelected = shownMode;
    // The mode and the option bytes are both back before this call, so it works from the restored
    // values.
    ApplyPresetOptions();
    EnableButtons();
    ShowMessage(kRunsUnreadableText, "start-no-runs-ok");
}

void CPresetChooserWindow::ConfirmExit()
{
    // The box is kept in hand so an unattended run can find its buttons.
    if (CUIMessageBox* box = ShowConfirmBox(GetText1(kExitQuestionText), START_CMD_EXIT_YES, START_CMD_EXIT_NO)) {
        ReportBenchmarkRect("start-exit-yes", box->GetButton(0));
        ReportBenchmarkRect("start-exit-no", box->GetButton(1));
    }
}

// Called again whenever the chooser is shown or moved, as the rectangles reported before no longer
// hold.
void CPresetChooserWindow::ReportButtons() const
{
    for (int i = 0; i < BUTTON_COUNT; ++i)
        ReportBenchmarkRect(kButtons[i].pszName, m_apButtons[i]);
}

int CPresetChooserWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUIWindow::HandleMessage(msg);
    switch (msg.nSubId) {
    case START_CMD_PRESET_1024: ChoosePreset(PRESET_1024); return 1;
    case START_CMD_PRESET_1280: ChoosePreset(PRESET_1280); return 1;
    case START_CMD_PRESET_800: ChoosePreset(PRESET_800); return 1;
    case START_CMD_HOVER_1024:
        if (m_pPanel != nullptr)
            m_pPanel->ShowPreset1024();
        return 1;
    case START_CMD_HOVER_1280:
        if (m_pPanel != nullptr)
            m_pPanel->ShowPreset1280();
        return 1;
    case START_CMD_HOVER_800:
        if (m_pPanel != nullptr)
            m_pPanel->ShowPreset800();
        return 1;
    // The exit button has no preset to describe, so the panel goes away while it is hovered.
    case START_CMD_HOVER_EXIT:
        if (m_pPanel != nullptr)
            m_pPanel->Hide();
        return 1;
    case START_CMD_EXIT:
        ConfirmExit();
        return 1;
    case START_CMD_EXIT_YES:
        // The yes answer is turned into the confirmed command, which the next case hands to the
        // parent. An exit thus runs from the click through ConfirmExit and the yes answer to the
        // start screen, which opens the exit window.
        HandleMessage(S_TASK_MESSAGE(kTaskPresetChooser, TASK_KIND_DATA, START_CMD_EXIT_CONFIRMED));
        return 1;
    case START_CMD_EXIT_CONFIRMED:
        // The message goes up unchanged, still bearing this window's class code; the start screen
        // goes by kind and sub-id alone.
        if (CUIElement* parent = GetParent())
            return parent->HandleMessage(msg);
        return 1;
    case START_CMD_TO_MAIN_MENU:
        PostTaskMessage(S_TASK_MESSAGE(kTaskMainMenu, TASK_KIND_DATA, kMainMenuStart));
        return 1;
    // Taken here so that the answers that ask for nothing do not reach the base window's handling.
    case START_CMD_EXIT_NO:
    case START_CMD_NOTHING:
        return 1;
    default:
        return CUIWindow::HandleMessage(msg);
    }
}
