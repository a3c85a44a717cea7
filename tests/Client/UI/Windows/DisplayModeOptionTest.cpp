/*
 * Checks how a list of display modes becomes option labels with one selected, and how the selected
 * option is then applied to the device and the user options. Building and applying share
 * g_DisplayModeOptions, whose nSelected is an index into the mode list, so both calls must be
 * given the same list and building comes first. A fake device supplies the current size and counts
 * resets, while a probe task catches the message sent after building. The options are global, so
 * the tests that build them free them at the end.
 */
#include "Client/UI/Windows/Options/DisplayModeOption.h"

#include "Client/Data/TextTables.h"
#include "Client/Data/UserOptions.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskNode.h"

#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// A reset stores the new size, so the next query reports the mode last applied, as a real device
// would.
class CFakeModeDevice : public IDisplayModeDevice {
public:
    uint32_t width = 1024, height = 768;
    int resets = 0;
    uint32_t lastFormat = 0;
    bool GetBackBufferSize(uint32_t& w, uint32_t& h) const override
    {
        w = width;
        h = height;
        return true;
    }
    void ResetDevice(uint32_t w, uint32_t h, uint32_t format) override
    {
        ++resets;
        width = w;
        height = h;
        lastFormat = format;
    }
};

// Receives what is sent to the display options task while it lives, since it registers itself
// under that task's class code.
class CUITaskProbe : public CTaskNode {
public:
    CUITaskProbe() : CTaskNode(kTaskDisplayOptions) { g_RootTask.Register(this); }
    ~CUITaskProbe() override { g_RootTask.Unregister(this); }
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        received.push_back(msg);
        return 1;
    }
    std::vector<S_TASK_MESSAGE> received;
};

S_DISPLAY_MODE_ENTRY Entry(uint32_t windowed, uint32_t w, uint32_t h, uint32_t format = 22)
{
    S_DISPLAY_MODE_ENTRY e{};
    e.nWindowed = windowed;
    e.nOne = 1;
    e.combo.nWidth = w;
    e.combo.nHeight = h;
    e.combo.nFormat = format;
    return e;
}

TEST(DisplayModeOption, LabelsAreBuiltAndTheCurrentModeIsSelected)
{
    ASSERT_TRUE(LoadTextTableImage(1, tools::WriteTextTable([] {
        // 327 entries make 326, the window text, the last valid index. The size replaces %1.
        std::vector<std::u16string> texts(327, u"");
        texts[325] = u"%1 full screen";
        texts[326] = u"%1 window";
        return tools::MakeTextTableSpec(1, texts);
    }())));
    ResetUserOptions();
    CUITaskProbe probe;
    CFakeModeDevice device;
    const CDisplayModeList list = {Entry(0, 800, 600), Entry(0, 1024, 768), Entry(1, 1024, 768)};
    BuildDisplayModeOptions(list, &device);
    ASSERT_EQ(3u, g_DisplayModeOptions.nCount);
    // Width and height are each padded to four characters, so 800 and 600 both get a leading
    // space.
    EXPECT_EQ(L" 800 x  600 full screen", g_DisplayModeOptions.labels[0]);
    EXPECT_EQ(L"1024 x  768 window", g_DisplayModeOptions.labels[2]);
    // Entries 1 and 2 both match the device's 1024 x 768; the full screen one is expected.
    EXPECT_EQ(1, g_DisplayModeOptions.nSelected);
    ASSERT_EQ(1u, probe.received.size());
    EXPECT_EQ(TASK_KIND_DATA, probe.received[0].nKind);
    EXPECT_EQ(0x60016, probe.received[0].nSubId);
    UnloadTextTable1();
    FreeDisplayModeOptions();
}

TEST(DisplayModeOption, OnlyAChangedModeResetsTheDevice)
{
    ResetUserOptions();
    CFakeModeDevice device;
    const CDisplayModeList list = {Entry(0, 800, 600), Entry(0, 1024, 768), Entry(1, 1024, 768, 21)};
    BuildDisplayModeOptions(list, &device);
    // The selection is still the one made while building, so nothing has changed and no reset may
    // follow.
    ApplyDisplayModeOption(list, &device);
    EXPECT_EQ(0, device.resets);
    // Entry 2 has the same size as the current mode and differs only in being windowed and in its
    // format, which must be enough for a reset.
    g_DisplayModeOptions.nSelected = 2;
    ApplyDisplayModeOption(list, &device);
    EXPECT_EQ(1, device.resets);
    EXPECT_EQ(0, g_UserOptions.FullScreen);
    EXPECT_EQ(21, g_UserOptions.DisplayFormat);
    EXPECT_EQ(21u, device.lastFormat);
    g_DisplayModeOptions.nSelected = 0;
    ApplyDisplayModeOption(list, &device);
    EXPECT_EQ(2, device.resets);
    EXPECT_EQ(800, g_UserOptions.DisplayWidth);
    EXPECT_EQ(1, g_UserOptions.FullScreen);
    // Index 3 is one past the last entry; it must be ignored, so the reset count stays at 2.
    g_DisplayModeOptions.nSelected = 3;
    ApplyDisplayModeOption(list, &device);
    EXPECT_EQ(2, device.resets);
    FreeDisplayModeOptions();
}

TEST(DisplayModeOption, OptionTextsReplaceTheFirstArgument)
{
    EXPECT_EQ(L"a B c", FormatOptionText(L"a %1 c", L"B"));
    // A doubled percent sign becomes a single one, and %2 stays as it is because only the first
    // argument is filled in.
    EXPECT_EQ(L"100% %2", FormatOptionText(L"100%% %2", L"x"));
    EXPECT_EQ(L"", FormatOptionText(nullptr, L"x"));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
