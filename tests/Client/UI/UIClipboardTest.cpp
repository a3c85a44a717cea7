// The clipboard helpers against Wine's real clipboard.
#include "Client/UI/UIElement.h"
#include "Client/UI/UIServices.h"

#include "Support/TestWindow.h"
#include "UIElementTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace CALYXO_TEST_FILE {

TEST(UIClipboardTest, PastedTextLosesCarriageReturnsAndTabsBecomeBlanks)
{
    testing_support::TestWindow window(64, 64, L"Calyxo clipboard test");
    ASSERT_NE(window.Handle(), nullptr);
    CTestServices services;
    // The clipboard calls work through the services' main window, so a real window handle is set
    // before them.
    services.mainWindow = window.Handle();
    SetUIServices(&services);

    const wchar_t text[] = L"x\ty\r\nz";
    ASSERT_TRUE(CUIElement::CopyToClipboard(text, sizeof(text)));
    // The source has seven characters with its terminator; dropping the carriage return leaves
    // six.
    EXPECT_EQ(CUIElement::GetClipboardSize(), 6 * sizeof(wchar_t));
    wchar_t buffer[32];
    EXPECT_EQ(CUIElement::PasteFromClipboard(buffer, sizeof(buffer)), 6 * sizeof(wchar_t));
    EXPECT_EQ(std::wstring(buffer), L"x y\nz");
    // With room for two characters the paste is cut to one plus the terminator.
    wchar_t tiny[2] = {L'#', L'#'};
    EXPECT_EQ(CUIElement::PasteFromClipboard(tiny, sizeof(tiny)), 2 * sizeof(wchar_t));
    EXPECT_EQ(tiny[0], L'x');
    EXPECT_EQ(tiny[1], 0);
    // The services object is local, so the global pointer is cleared before it goes away.
    SetUIServices(nullptr);
}

}  // namespace CALYXO_TEST_FILE
