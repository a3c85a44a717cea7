// The start screen: the presets applied in their order, the fallbacks when a full-screen mode is
// missing, the checks before a run starts, the prompt, both layouts, and the exit screen's fade.
#include "Client/App/Benchmark/BenchmarkExitWindow.h"
#include "Client/App/Benchmark/BenchmarkStartWindow.h"
#include "Client/App/Benchmark/ImageButton.h"
#include "Client/App/Benchmark/PresetChooserWindow.h"
#include "Client/App/Benchmark/PresetInfoPanel.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Base/DisplaySettings.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/Windows/Options/DisplayModeOption.h"
#include "Client/UI/Windows/Options/OptionApply.h"
#include "../../UI/UIDrawTestSupport.h"
#include "../../UI/Windows/MenuTestSupport.h"
#include "PresetTestSupport.h"
#include "Support/CountingDirect3D.h"
#include "Support/NullReplayHost.h"
#include "Support/TestWindow.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace uitest;
using presettest::CRecordingTargets;
using presettest::ModeEntry;

namespace {

// The Data folder as the packet player reads it: with or without the first run's stream.
class CStreamHost : public testing_support::CNullReplayHost {
public:
    // Starts out true, so a preset that passes its checks can begin its run. A test clears it
    // after the chooser is built to make the same click fail when the stream is read.
    bool bStream = true;
    bool ReadDataFile(uint32_t fileId, std::vector<uint8_t>& bytes) override
    {
        if (!bStream || fileId != CPacketRecorder::kFirstStreamId)
            return false;
        // The four bytes are the id 1, lowest byte first. No record has to follow: the tests
        // expect the player to count as playing once this much was read.
        bytes = {1, 0, 0, 0}; // the recorded player's id, then no record
        return true;
    }
};

// Option targets, display modes, user options, the replay host and the graphics device are shared
// by the whole process. The fixture puts its own in their place, so a preset can be applied and a
// run started without changing a real screen.
class BenchmarkStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int id : {1821, 2139, 1822, 1823, 1824})
            g_UIImageTable.SetImage(id, MakeImage(0, 0, 200, 100));
        g_UIRenderer.SetScreenSize(1024, 768);
        CUIManager::GetBuilt().Show();
        m_pPrevious = SetOptionTargets(&targets);
        // The address of the member is handed over, not a list. UseModes can therefore change what
        // the chooser finds later on, without another call here.
        SetPresetDisplayModes(&modes);
        ResetUserOptions();
        // Bytes 167 to 177, eleven in all, get 99, a value that none of the expected presets
        // contains. A byte that still holds 99 afterwards was not written. The fill comes after
        // ResetUserOptions, which would otherwise undo it.
        std::fill(std::begin(g_UserOptions.OptionBytes) + 167, std::begin(g_UserOptions.OptionBytes) + 178, 99);
        CPacketRecorder::Instance().SetHost(&replay);
    }
    void TearDown() override
    {
        DropDevice();
        UnloadTextTable1();
        // Playback is stopped while its host is still in place. The recorder holds a pointer to a
        // member of this fixture, so the host is then taken off before the fixture goes.
        CPacketRecorder::Instance().StopPlayback();
        CPacketRecorder::Instance().SetHost(nullptr);
        SetOptionTargets(m_pPrevious);
        SetPresetDisplayModes(nullptr);
        FreeDisplayModeOptions();
    }
    // The mode list and its option labels (as the resolution option holds them).
    void UseModes(const CDisplayModeList& list)
    {
        modes = list;
        // The search for a full-screen mode looks only at as many entries as the option offers.
        // The labels and the count have to grow with the list, or modes at its end would not be
        // found.
        g_DisplayModeOptions.labels.assign(list.size(), L"");
        g_DisplayModeOptions.nCount = static_cast<uint32_t>(list.size());
    }
    // The graphics task's device over the counting wrapper, made once, reporting the pixel shader
    // version given (and vertex shader 3.0) to the capability query.
    void UseDeviceWithPixelShader(DWORD version)
    {
        // The window, the wrapper and the device are made at the first call and kept. A later call
        // changes only the shader version reported, so the rows of a table need no new device
        // each.
        if (m_pD3D == nullptr) {
            m_pWindow = std::make_unique<testing_support::TestWindow>(64, 48, L"Calyxo preset test");
            m_pD3D = test3d::CCountingDirect3D::Create();
            // A fatal check leaves this helper but not the test that called it. Callers wrap the
            // call in ASSERT_NO_FATAL_FAILURE, so that they do not go on without a device.
            ASSERT_NE(nullptr, m_pD3D) << "Direct3DCreate9 failed: no OpenGL driver for Wine?";
            m_pPreviousD3D = g_GraphicsTask.ExchangeDirect3D(m_pD3D);
            ASSERT_EQ(0, g_GraphicsTask.Create({m_pWindow->Handle(), 0, 64, 48, 1}));
            ASSERT_NE(nullptr, m_pD3D->m_pLastDevice);
        }
        test3d::CCountingDevice* device = m_pD3D->m_pLastDevice;
        device->m_bFakeShaderCaps = true;
        device->m_nFakeVertexShaderVersion = D3DVS_VERSION(3, 0);
        device->m_nFakePixelShaderVersion = version;
    }
    // Does nothing when no device was made, so TearDown and the rows without a device can call it
    // freely. Clearing m_pD3D lets the next UseDeviceWithPixelShader build everything anew.
    void DropDevice()
    {
        if (m_pD3D == nullptr)
            return;
        // The graphics task lets go of its device first, then gets its former Direct3D object
        // back. The window is destroyed last, because the device was created on it.
        g_GraphicsTask.Shutdown(); // releases the wrapper
        g_GraphicsTask.ExchangeDirect3D(m_pPreviousD3D);
        m_pD3D = nullptr;
        m_pWindow.reset();
    }
    // The bytes are copied into ints so that a failed comparison prints numbers. Entry 0 is option
    // byte 167 and entry 10 is byte 177, so byte 172 is found at entry 5.
    std::vector<int> PresetBytes() const
    {
        return std::vector<int>(std::begin(g_UserOptions.OptionBytes) + 167, std::begin(g_UserOptions.OptionBytes) + 178);
    }

    CRecordingScope scope;
    CRecordingTargets targets;
    CStreamHost replay;
    CDisplayModeList modes;
    IOptionTargets* m_pPrevious = nullptr;
    std::unique_ptr<testing_support::TestWindow> m_pWindow;
    test3d::CCountingDirect3D* m_pD3D = nullptr;
    IDirect3D9* m_pPreviousD3D = nullptr;
};

} // namespace

TEST_F(BenchmarkStartTest, APresetWritesItsBytesAndAppliesInTheOrderGiven)
{
    // The display mode comes first and the options follow in rising order. Byte 169 is written
    // too, as the 50 at entry 2 shows, but no call is expected for it.
    ApplyPreset(nullptr, PRESET_1280, 4);
    EXPECT_EQ((std::vector<std::string>{"mode 4", "167", "168", "170", "172", "173", "174", "175", "176", "177"}),
              targets.calls);
    // 171 is not written by any preset.
    EXPECT_EQ((std::vector<int>{2, 1, 50, 50, 99, 50, 2, 2, 1, 2, 1}), PresetBytes());
    // Going from one preset to another leaves nothing of the first behind: the 2 and 1 at the
    // front become 0 and 0. Only the 99 at entry 4 stays, as byte 171 is left alone.
    ApplyPreset(nullptr, PRESET_800, 0);
    EXPECT_EQ((std::vector<int>{0, 0, 50, 10, 99, 10, 0, 0, 0, 0, 0}), PresetBytes());
    ApplyPreset(nullptr, PRESET_1024, 0);
    EXPECT_EQ((std::vector<int>{0, 0, 50, 50, 99, 50, 1, 1, 0, 0, 0}), PresetBytes());
}

TEST_F(BenchmarkStartTest, FindsTheFirstFullScreenEntryAmongTheOfferedOnes)
{
    // The first number of an entry is 1 for windowed and 0 for full screen. Entry 0 has the right
    // size but is windowed, so the search for 1024 x 768 goes on to entry 2. When nothing fits the
    // answer is -1.
    UseModes({ModeEntry(1, 1024, 768), ModeEntry(0, 800, 600), ModeEntry(0, 1024, 768), ModeEntry(0, 1280, 1024)});
    EXPECT_EQ(2, FindFullScreenMode(1024, 768));
    EXPECT_EQ(1, FindFullScreenMode(800, 600));
    EXPECT_EQ(-1, FindFullScreenMode(640, 480));
    // Only as many entries as the resolution option offers.
    g_DisplayModeOptions.nCount = 3;
    EXPECT_EQ(-1, FindFullScreenMode(1280, 1024));
}

TEST_F(BenchmarkStartTest, TheChooserOpensWithThe1024PresetAppliedWhenThatModeExists)
{
    UseModes({ModeEntry(0, 800, 600), ModeEntry(0, 1024, 768)});
    CPresetChooserWindow chooser;
    chooser.Build();
    // Build applies a preset by itself, before anything is clicked. Tests that look at the calls
    // of a later click therefore clear the list after building.
    EXPECT_EQ("mode 1", targets.calls.front());
    // Byte 172 tells the presets apart: it is 50 for the 1024 preset and 10 for the 800 one.
    EXPECT_EQ(50, g_UserOptions.OptionBytes[172]);
    EXPECT_EQ(388.0f, chooser.GetSize().GetPixelX());
    EXPECT_EQ(160.0f, chooser.GetSize().GetPixelY());
    EXPECT_EQ(390.0f, chooser.GetInfoPanel()->GetPosition().GetPixelX());
    EXPECT_EQ(120.0f, chooser.GetButton(CPresetChooserWindow::BUTTON_EXIT)->GetPosition().GetPixelY());
}

// The windowed 1024 x 768 entry does not count, so the chooser falls back to 800 x 600 at index 1.
// Had it taken the windowed entry, the first call would be "mode 0".
TEST_F(BenchmarkStartTest, WithoutAFullScreen1024ModeTheChooserOpensWithThe800Preset)
{
    UseModes({ModeEntry(1, 1024, 768), ModeEntry(0, 800, 600)});
    CPresetChooserWindow chooser;
    chooser.Build();
    EXPECT_EQ("mode 1", targets.calls.front());
    EXPECT_EQ(10, g_UserOptions.OptionBytes[172]);
}

TEST_F(BenchmarkStartTest, WithNeitherFullScreenModeThe800BytesApplyAndTheModeStays)
{
    UseModes({ModeEntry(1, 1024, 768), ModeEntry(1, 800, 600)});
    CPresetChooserWindow chooser;
    chooser.Build();
    // The list has no "mode" call at its front: with no full-screen entry to switch to, the
    // display is left as it is. The options of the 800 preset are applied all the same.
    EXPECT_EQ((std::vector<std::string>{"167", "168", "170", "172", "173", "174", "175", "176", "177"}), targets.calls);
    EXPECT_EQ(10, g_UserOptions.OptionBytes[170]);
}

TEST_F(BenchmarkStartTest, HoveringShowsASummaryWithoutApplyingAndTheExitHidesIt)
{
    UseModes({ModeEntry(0, 1024, 768)});
    CPresetChooserWindow chooser;
    chooser.Build();
    // Building has already applied the 1024 preset. Clearing its calls and keeping its bytes makes
    // any change by the hover messages show up.
    targets.calls.clear();
    const std::vector<int> before = PresetBytes();
    chooser.HandleMessage(S_TASK_MESSAGE(kTaskPresetChooser, TASK_KIND_DATA, START_CMD_HOVER_1280));
    EXPECT_TRUE(targets.calls.empty());
    EXPECT_EQ(before, PresetBytes());
    CPresetInfoPanel* panel = chooser.GetInfoPanel();
    EXPECT_FALSE(panel->IsOwnHidden());
    // The two number rows show the preset's actor range and effect count.
    EXPECT_STREQ(L"50", panel->GetValueControl(3)->GetText());
    chooser.HandleMessage(S_TASK_MESSAGE(kTaskPresetChooser, TASK_KIND_DATA, START_CMD_HOVER_800));
    // The second hover comes without leaving the first button, so the panel has to replace its
    // rows while it is shown: the value goes from the 50 of the 1280 preset to the 10 of the 800
    // one.
    EXPECT_STREQ(L"10", panel->GetValueControl(3)->GetText());
    chooser.HandleMessage(S_TASK_MESSAGE(kTaskPresetChooser, TASK_KIND_DATA, START_CMD_HOVER_EXIT));
    EXPECT_TRUE(panel->IsOwnHidden());
}

TEST_F(BenchmarkStartTest, EachPresetButtonChecksTheShadersAndItsModeThenAppliesItsOwnPresetAndStarts)
{
    // With the test table loaded a text names its own entry, such as "t1:430". The expected box
    // text therefore tells which message was chosen.
    ASSERT_TRUE(LoadTestTable(1, 432, {}));
    // Each preset's full-screen mode at its own index, after a windowed 1024 x 768 entry.
    const CDisplayModeList offered = {ModeEntry(1, 1024, 768), ModeEntry(0, 1280, 1024), ModeEntry(0, 800, 600),
                                      ModeEntry(0, 1024, 768)};
    const CDisplayModeList windowedOnly = {ModeEntry(1, 1024, 768), ModeEntry(1, 1280, 1024), ModeEntry(1, 800, 600)};
    const std::vector<int> bytes1024 = {0, 0, 50, 50, 99, 50, 1, 1, 0, 0, 0};
    const std::vector<int> bytes1280 = {2, 1, 50, 50, 99, 50, 2, 2, 1, 2, 1};
    const std::vector<int> bytes800 = {0, 0, 50, 10, 99, 10, 0, 0, 0, 0, 0};
    const std::vector<int> untouched(11, 99);
    constexpr DWORD kNoDevice = 0; // the graphics task has no device (shown as pixel shader 0.0)
    // The macro keeps the major version in the second lowest byte and the minor one in the lowest,
    // which is how the row's name is made below: D3DPS_VERSION(1, 4) prints as 1.4.
    const DWORD ps14 = D3DPS_VERSION(1, 4), ps20 = D3DPS_VERSION(2, 0), ps30 = D3DPS_VERSION(3, 0);
    // The 1024 and 1280 presets need pixel shader 2.0: at 1.4, or with no device at all, they stop
    // with text 430, while the 800 preset goes on. A missing full-screen mode stops all three with
    // text 429, even at 3.0.
    const struct {
        DWORD psVersion;
        int button;
        const CDisplayModeList* modes;
        const wchar_t* box; // the message box's text; none when the preset goes on
        int mode;
        const std::vector<int>* bytes;
    } cases[] = {
        {kNoDevice, CPresetChooserWindow::BUTTON_1024, &offered, L"t1:430", -1, &untouched},
        {kNoDevice, CPresetChooserWindow::BUTTON_1280, &offered, L"t1:430", -1, &untouched},
        {kNoDevice, CPresetChooserWindow::BUTTON_800, &offered, nullptr, 2, &bytes800},
        {ps14, CPresetChooserWindow::BUTTON_1024, &offered, L"t1:430", -1, &untouched},
        {ps14, CPresetChooserWindow::BUTTON_1280, &offered, L"t1:430", -1, &untouched},
        {ps14, CPresetChooserWindow::BUTTON_800, &offered, nullptr, 2, &bytes800},
        {ps20, CPresetChooserWindow::BUTTON_1024, &offered, nullptr, 3, &bytes1024},
        {ps20, CPresetChooserWindow::BUTTON_1280, &offered, nullptr, 1, &bytes1280},
        {ps30, CPresetChooserWindow::BUTTON_1024, &offered, nullptr, 3, &bytes1024},
        {ps30, CPresetChooserWindow::BUTTON_1280, &offered, nullptr, 1, &bytes1280},
        {ps30, CPresetChooserWindow::BUTTON_800, &offered, nullptr, 2, &bytes800},
        {ps30, CPresetChooserWindow::BUTTON_1024, &windowedOnly, L"t1:429", -1, &untouched},
        {ps30, CPresetChooserWindow::BUTTON_1280, &windowedOnly, L"t1:429", -1, &untouched},
        {ps30, CPresetChooserWindow::BUTTON_800, &windowedOnly, L"t1:429", -1, &untouched},
    };
    for (const auto& c : cases) {
        char row[64];
        std::snprintf(row, sizeof(row), "pixel shader %lx.%lx, button %d%s", (c.psVersion >> 8) & 0xFF, c.psVersion & 0xFF,
                      c.button, c.modes == &offered ? "" : ", no full-screen mode");
        if (c.psVersion == kNoDevice)
            DropDevice();
        else
            ASSERT_NO_FATAL_FAILURE(UseDeviceWithPixelShader(c.psVersion));
        UseModes(*c.modes);
        CPresetChooserWindow chooser;
        chooser.Build();
        // The calls, the bytes and the selection are set only after Build, which applies a preset
        // of its own. Done earlier, Build would overwrite the 99s, and a stopped click could not
        // be told from one that applied something.
        targets.calls.clear();
        std::fill(std::begin(g_UserOptions.OptionBytes) + 167, std::begin(g_UserOptions.OptionBytes) + 178, 99);
        // 200 is no index in either list, so finding it again after the click proves that no mode
        // was selected.
        g_DisplayModeOptions.nSelected = 200;

        // The button's click, as the chooser wires it.
        chooser.GetButton(c.button)->Click();

        const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(&chooser);
        if (c.box != nullptr) {
            ASSERT_EQ(1u, boxes.size()) << row;
            EXPECT_EQ(c.box, BoxText(boxes[0])) << row;
            EXPECT_TRUE(targets.calls.empty()) << row;
            EXPECT_EQ(200, g_DisplayModeOptions.nSelected) << row;
            EXPECT_FALSE(IsPacketPlaying()) << row;
        } else {
            EXPECT_TRUE(boxes.empty()) << row;
            EXPECT_EQ((std::vector<std::string>{"mode " + std::to_string(c.mode), "167", "168", "170", "172", "173",
                                                "174", "175", "176", "177"}),
                      targets.calls)
                << row;
            // The mode's index is also stored as the resolution option's selection. For the 1280
            // preset it is 1, that mode's place in the offered list.
            EXPECT_EQ(c.mode, g_DisplayModeOptions.nSelected) << row;
            EXPECT_TRUE(IsPacketPlaying()) << row;
        }
        EXPECT_EQ(*c.bytes, PresetBytes()) << row;
        // A box blocks the buttons under it but leaves them enabled; a run disables all four.
        for (int i = 0; i < CPresetChooserWindow::BUTTON_COUNT; ++i)
            EXPECT_EQ(c.box == nullptr, (chooser.GetButton(i)->GetStateWord() & UI_WORD_DISABLED) != 0)
                << row << ", button " << i;
        // The rows share one recorder. A run left playing would make the next row's check for
        // playback pass or fail for the wrong reason.
        CPacketRecorder::Instance().StopPlayback();
    }
}

TEST_F(BenchmarkStartTest, APresetClickDisablesAllFourButtonsBeforeTheRunStarts)
{
    UseModes({ModeEntry(0, 800, 600)});
    CPresetChooserWindow chooser;
    chooser.Build();
    // With 800 x 600 as the only full-screen mode, Build has already applied "mode 0". Unless that
    // call is cleared, the last check would hold even if the click applied nothing.
    targets.calls.clear();
    chooser.HandleMessage(S_TASK_MESSAGE(kTaskPresetChooser, TASK_KIND_DATA, START_CMD_PRESET_800));
    for (int i = 0; i < CPresetChooserWindow::BUTTON_COUNT; ++i)
        EXPECT_TRUE(chooser.GetButton(i)->IsDisabled()) << i;
    EXPECT_EQ("mode 0", targets.calls.front());
}

TEST_F(BenchmarkStartTest, APresetWhoseRunsCannotBeReadPutsTheScreenBackAndSaysWhy)
{
    UseModes({ModeEntry(0, 800, 600), ModeEntry(0, 1024, 768)});
    CPresetChooserWindow chooser;
    chooser.Build(); // the 1024 preset, mode 1
    // These are the bytes of the 1024 preset that Build applied. They are what the screen must
    // return to when the 800 preset's run fails to start.
    const std::vector<int> shown = PresetBytes();
    targets.calls.clear();
    // The stream is taken away only now, so the checks made before a run still pass and the
    // failure comes when the preset is already applied. That is why something has to be undone
    // here, unlike in the cases stopped by a check.
    replay.bStream = false;
    chooser.HandleMessage(S_TASK_MESSAGE(kTaskPresetChooser, TASK_KIND_DATA, START_CMD_PRESET_800));
    EXPECT_FALSE(IsPacketPlaying());
    // The 800 preset was applied for the run, then the shown mode and options came back.
    EXPECT_EQ((std::vector<std::string>{"mode 0", "167", "168", "170", "172", "173", "174", "175", "176", "177",
                                        "mode 1", "167", "168", "170", "172", "173", "174", "175", "176", "177"}),
              targets.calls);
    // The selection went from 1 to 0 for the run and is back at 1, in step with the mode applied
    // last.
    EXPECT_EQ(1, g_DisplayModeOptions.nSelected);
    EXPECT_EQ(shown, PresetBytes());
    // Blocked under the box until its OK, but no longer disabled.
    for (int i = 0; i < CPresetChooserWindow::BUTTON_COUNT; ++i)
        EXPECT_FALSE(chooser.GetButton(i)->GetStateWord() & UI_WORD_DISABLED) << i;
    const auto* box = dynamic_cast<const CUIMessageBox*>(
        chooser.FindInTree(kTaskClassWindow, kTaskPresetChooser.nId | CUIWindow::kMessageBoxIdBit));
    ASSERT_NE(nullptr, box);
    ASSERT_NE(nullptr, box->GetTextView());
    EXPECT_NE(std::wstring::npos, box->GetTextView()->GetText().find(L"recorded runs could not be read"));
}

TEST_F(BenchmarkStartTest, APresetWithAnIndexTableThatDidNotLoadNamesItAndStartsNothing)
{
    UseModes({ModeEntry(0, 800, 600)});
    // WHOLE is the control row: with complete tables the same click must start a run, so the
    // failures of the other rows come from the broken table. EMPTY leaves out an archive's files
    // and CUT shortens its finished table.
    enum EBreak { WHOLE, EMPTY, CUT };
    const struct {
        const char* pszRow;
        int nArchive; // the table broken
        EBreak eBreak;
        const wchar_t* pszText;
    } cases[] = {
        {"every table read", 0, WHOLE, nullptr},
        {"characters' table of zero bytes", 1, EMPTY, L"The benchmark cannot start: Data\\0001.tbl could not be read."},
        {"master table cut in half", 4, CUT, L"The benchmark cannot start: Data\\0004.tbl could not be read."},
        {"sound table of zero bytes", 6, EMPTY, L"The benchmark cannot start: Data\\0006.tbl could not be read."},
    };
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    for (const auto& c : cases) {
        const std::string row = c.pszRow;
        // The process id in the folder's name keeps test programs that run at the same time apart.
        // A folder left by an earlier run is removed first; the error code makes that call report
        // a missing folder without throwing.
        const std::filesystem::path root =
            std::filesystem::path(temp) / (L"calyxo_tables_" + std::to_wstring(GetCurrentProcessId()));
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        {
            // Three files in each archive, so that a table holds several records.
            tools::CDataFolderWriter writer(root.string());
            for (uint32_t archive = 1; archive <= 6; ++archive)
                for (uint32_t group = 1; group <= 3; ++group)
                    if (!(c.eBreak == EMPTY && archive == static_cast<uint32_t>(c.nArchive)))
                        writer.AddFile(archive << 24 | group << 16 | 1, tools::Bytes{1, 2, 3, 4});
            std::string error;
            ASSERT_TRUE(writer.Finish(error)) << error;
        }
        if (c.eBreak == CUT) {
            const std::filesystem::path table = root / L"Data" / (L"000" + std::to_wstring(c.nArchive) + L".tbl");
            std::filesystem::resize_file(table, std::filesystem::file_size(table) / 2);
        }
        CFileDataManager files;
        // Opening is expected to succeed in each row, the broken ones included. The damage has to
        // be found by the check behind the button, not by this result.
        ASSERT_TRUE(files.OpenIndexTables(root.wstring())) << row;
        // The chooser's checks get a pointer to an object that lives for one row only, so it is
        // set back to null below before that object goes.
        SetPresetDataFiles(&files);
        CPresetChooserWindow chooser;
        chooser.Build();
        targets.calls.clear();
        const std::vector<int> shown = PresetBytes();

        chooser.GetButton(CPresetChooserWindow::BUTTON_800)->Click();

        const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(&chooser);
        if (c.pszText == nullptr) {
            EXPECT_TRUE(boxes.empty()) << row;
            EXPECT_TRUE(IsPacketPlaying()) << row;
        } else {
            ASSERT_EQ(1u, boxes.size()) << row;
            EXPECT_EQ(c.pszText, BoxText(boxes[0])) << row;
            EXPECT_FALSE(IsPacketPlaying()) << row << ": the runs started without their data";
            // The tables are checked before the preset is applied, so there is neither a call nor
            // a changed byte to take back, and the buttons were never left disabled.
            EXPECT_TRUE(targets.calls.empty()) << row;
            EXPECT_EQ(shown, PresetBytes()) << row;
            for (int i = 0; i < CPresetChooserWindow::BUTTON_COUNT; ++i)
                EXPECT_FALSE(chooser.GetButton(i)->GetStateWord() & UI_WORD_DISABLED) << row << ", button " << i;
        }
        CPacketRecorder::Instance().StopPlayback();
        SetPresetDataFiles(nullptr);
        // The pack list is emptied before the folder is removed, because Windows refuses to delete
        // files that are still held open.
        files.GetMainPackList().Clear();
        std::filesystem::remove_all(root, ec);
    }
}

TEST_F(BenchmarkStartTest, ThePromptGoesOnAKeyAndTheChooserComes)
{
    UseModes({ModeEntry(0, 1024, 768)});
    // The window is made with new and ended with Destroy, not delete. It is hung under the manager
    // before it is built, as the start screen is a child of the UI's root.
    CBenchmarkStartWindow* start = new CBenchmarkStartWindow();
    CUIManager::GetBuilt().AddChild(start);
    start->Build();
    start->Show();
    ASSERT_NE(nullptr, start->GetChooser());
    // The chooser is already built but stays hidden behind the prompt, so the key only has to swap
    // the two.
    EXPECT_TRUE(start->GetChooser()->IsOwnHidden());
    S_UI_INPUT_EVENT ev = {};
    ev.uKind = uiinput::KIND_KEY;
    ev.uFlags = uiinput::FLAG_FIRST_PRESS | uiinput::FLAG_PRESSED;
    ev.key.uKeyCode = 57;
    start->OnKeyInput(ev);
    EXPECT_TRUE(ev.uFlags & uiinput::FLAG_HANDLED);
    EXPECT_TRUE(start->GetSplash()->IsOwnHidden());
    EXPECT_FALSE(start->GetChooser()->IsOwnHidden());
    // After the swap the start window itself is neither a tab stop nor a mouse target.
    EXPECT_FALSE(start->GetStyle() & (UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET));
    start->Destroy();
}

// At 800 x 600 the logo is at 325, 58 and its mark at 615, 233. At 1024 x 768 the logo is at 412,
// 108 and its mark at 797, 344. The factor 0.140625 is 9/64, which a float holds exactly, so
// comparing with EXPECT_EQ works.
TEST_F(BenchmarkStartTest, LayoutIsSmallAt800x600AndLargeAbove)
{
    UseModes({ModeEntry(0, 1024, 768)});
    const struct {
        int w, h;
        float logoX, logoY, markX, markY, logoW;
    } cases[] = {
        {800, 600, (800 - 150) / 2.0f, 58.0f, (800 - 150) / 2.0f + 290.0f, 58.0f + 175.0f, 150.0f},
        {1024, 768, (1024 - 200) / 2.0f, 0.140625f * 768, (1024 - 200) / 2.0f + 385.0f, 0.140625f * 768 + 236.0f, 200.0f},
    };
    for (const auto& c : cases) {
        // The layout is chosen from the screen size while the window is built, so each row sets
        // the size first and makes a new window.
        g_UIRenderer.SetScreenSize(c.w, c.h);
        CBenchmarkStartWindow* start = new CBenchmarkStartWindow();
        CUIManager::GetBuilt().AddChild(start);
        start->Build();
        EXPECT_EQ(c.logoX, start->GetLogo()->GetPosition().GetPixelX()) << c.w;
        EXPECT_EQ(c.logoY, start->GetLogo()->GetPosition().GetPixelY()) << c.w;
        EXPECT_EQ(c.logoW, start->GetLogo()->GetSize().GetPixelX()) << c.w;
        EXPECT_EQ(c.markX, start->GetLogoMark()->GetPosition().GetPixelX()) << c.w;
        EXPECT_EQ(c.markY, start->GetLogoMark()->GetPosition().GetPixelY()) << c.w;
        EXPECT_EQ(c.h - 90.0f, start->GetBottomImage()->GetPosition().GetPixelY()) << c.w;
        start->Destroy();
    }
}

// The samples fit a rise from 1 to 2.5 seconds and a fall from 6.5 to 8. At 1.75 half of the rise
// is done, 0.5 * 255 = 127.5, rounded to 128; 7.25 is the middle of the fall and gives the same.
// From 9 seconds on -1 is no grey level but the sign to exit.
TEST(BenchmarkExitFade, GreyLevelsFollowTheFadeAndTheExitComesAtNineSeconds)
{
    const struct {
        float t;
        int level;
    } cases[] = {{0.0f, 0}, {0.99f, 0}, {1.0f, 0}, {1.75f, 128}, {2.5f, 255}, {6.49f, 255},
                 {7.25f, 128}, {8.0f, 0}, {8.99f, 0}, {9.0f, -1}, {12.0f, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.level, CBenchmarkExitWindow::FadeLevel(c.t)) << c.t;
}

TEST(BenchmarkExitFade, TheLargePictureNeedsAScreenHigherThan800)
{
    CRecordingScope scope;
    // The two pictures get different widths, 200 for image 1752 and 100 for image 1753, so the
    // width alone tells which one the window took. Of the three screens only the one 1024 pixels
    // high gets the wide one.
    g_UIImageTable.SetImage(1752, MakeImage(0, 0, 200, 100));
    g_UIImageTable.SetImage(1753, MakeImage(0, 0, 100, 50));
    const struct {
        int w, h;
        uint16_t width;
    } cases[] = {{1024, 768, 100}, {1280, 1024, 200}, {800, 600, 100}};
    for (const auto& c : cases) {
        g_UIRenderer.SetScreenSize(c.w, c.h);
        CBenchmarkExitWindow* window = new CBenchmarkExitWindow();
        window->Build();
        ASSERT_NE(nullptr, window->GetPicture());
        EXPECT_EQ(c.width, window->GetPicture()->GetImage().nWidth) << c.w;
        window->Destroy();
    }
}

TEST_F(BenchmarkStartTest, TheVirtualDesktopOffersThePresetsFullScreenModesAndARebuildRenewsTheLabels)
{
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr) << "Direct3DCreate9 failed: no OpenGL driver for Wine?";
    // This test asks the real adapter and not the counting wrapper. With fewer than three modes
    // the presets' sizes cannot all be there, so it is skipped, after giving back the Direct3D
    // object that the skip would otherwise leave unreleased.
    if (d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8) < 3) {
        d3d->Release();
        GTEST_SKIP() << "a bare screen reports one mode; the presets need Wine's virtual desktop";
    }
    CDisplaySettings enumeration, current;
    CDisplayModeList list;
    RebuildDisplayModeList(list, d3d, enumeration, current);
    BuildDisplayModeOptions(list, nullptr);
    // The fixture's list is the one FindFullScreenMode searches, so the modes just read have to be
    // copied into it. The count was already set when the options were built from the same list.
    modes = list;
    EXPECT_EQ(list.size(), g_DisplayModeOptions.nCount);
    for (const auto& size : {std::make_pair(1024, 768), std::make_pair(1280, 1024), std::make_pair(800, 600)})
        EXPECT_GE(FindFullScreenMode(size.first, size.second), 0) << size.first << " x " << size.second;
    // A single wrong label stands in for an older list. After the rebuild the number of labels
    // must match the modes again and the first one must be new, so the labels are replaced and not
    // added to.
    g_DisplayModeOptions.labels.assign(1, L"stale");
    BuildDisplayModeOptions(list, nullptr);
    EXPECT_EQ(list.size(), g_DisplayModeOptions.labels.size());
    EXPECT_NE(L"stale", g_DisplayModeOptions.labels.front());
    d3d->Release();
}

}  // namespace CALYXO_TEST_FILE
