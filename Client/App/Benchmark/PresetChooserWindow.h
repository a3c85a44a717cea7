#pragma once
// The chooser of the start screen (8, 0x40002): the three preset buttons, the summary panel and
// the exit button. A preset click checks the hardware and the display mode, applies the preset
// and starts the benchmark (or, when an index table did not load, says which and starts nothing; when
// the recorded runs cannot be read, puts the previous display mode and options back, says why and
// leaves the buttons usable); the exit button asks first and
// then hands the exit to the start window.
#include "Client/Base/DisplaySettings.h"
#include "Client/UI/UIWindow.h"

class CFileDataManager;
class CImageButton;
class CPresetInfoPanel;

enum EStartScreenCommand : int32_t {
    START_CMD_TO_MAIN_MENU = 0x50032,
    START_CMD_PRESET_1024 = 0x50033,
    START_CMD_PRESET_1280 = 0x50034,
    START_CMD_PRESET_800 = 0x50035,
    START_CMD_HOVER_1024 = 0x50036,
    START_CMD_HOVER_1280 = 0x50037,
    START_CMD_HOVER_800 = 0x50038,
    START_CMD_HOVER_EXIT = 0x50039,
    START_CMD_EXIT_YES = 0x5003A,
    START_CMD_EXIT_NO = 0x5003B,
    START_CMD_EXIT = 0x5003C,
    START_CMD_NOTHING = 0x5003D,
    START_CMD_EXIT_CONFIRMED = 0x5003F,
    START_CMD_HIDE_PARTS = 0x50041,
    START_CMD_SHOW_PARTS = 0x50042,
};

// The display-mode list the presets look in (the application's unless a test gives another).
void SetPresetDisplayModes(const CDisplayModeList* list);
const CDisplayModeList& GetPresetDisplayModes();
// The data files whose index tables a preset checks before the runs start (the application's
// unless a test gives others).
void SetPresetDataFiles(const CFileDataManager* files);
// The index of the first full-screen entry of that size among as many entries as the resolution
// option offers; -1 when there is none (index 0 is a real mode).
int FindFullScreenMode(int width, int height);

// Writes a preset into the option block and applies it: its summary, the display mode (skipped
// for a mode index below 0, keeping the current one), the option bytes, then the apply
// functions of 167, 168, 170, 172, 173, 174, 175, 176 and 177 in that order.
void ApplyPreset(CPresetInfoPanel* panel, int preset, int modeIndex);

class CPresetChooserWindow : public CUIWindow {
public:
    enum : int { BUTTON_1024, BUTTON_1280, BUTTON_800, BUTTON_EXIT, BUTTON_COUNT };

    CPresetChooserWindow();

    void Build();
    // Loads the textures of the buttons' pictures; false when one cannot be read. The buttons
    // are pictures only, so without them the start screen offers no way on or out.
    static bool LoadButtonImages();
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void DisableButtons();

    CImageButton* GetButton(int i) const { return i >= 0 && i < BUTTON_COUNT ? m_apButtons[i] : nullptr; }
    CPresetInfoPanel* GetInfoPanel() const { return m_pPanel; }
    // Writes the buttons' screen rectangles for an unattended run.
    void ReportButtons() const;

private:
    void ChoosePreset(int preset);
    // The exit question with yes and no (the toolkit's confirmation box).
    void ConfirmExit();
    void EnableButtons();
    // A box with the text and one OK button over the chooser; the button's rectangle is reported
    // under the name given, so an unattended run can tell the messages apart.
    void ShowMessage(const wchar_t* text, const char* okName);

    CImageButton* m_apButtons[BUTTON_COUNT] = {};
    CPresetInfoPanel* m_pPanel = nullptr;
};
