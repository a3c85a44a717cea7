// The popup beside a destination point on a real device under Wine with the sample sheet: the
// text popup of the point's popup kind, framed in the window look, shows the point's name and
// fare in white, left of a point near the screen's right edge and right of one near its left
// edge. Each frame is kept as a BMP under artefacts/ (the paths are printed) and checked at its
// pixels.
#include "../../UIDeviceTestSupport.h"
#include "../MenuTestSupport.h"
#include "DestinationTestSupport.h"

#include "Client/UI/UIPanel.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Windows/Destination/DestinationPopup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;

constexpr int kPopupKind = 1;

// The window look of the sample sheet: a dark blue face inside a gold border.
bool IsWindowFace(S_RGB c)
{
    return c.b >= 30 && c.b <= 110 && c.b > c.r + 15 && c.r < 60;
}
bool IsGoldBorder(S_RGB c)
{
    return c.r > 170 && c.g > 130 && c.b < 130 && c.r > c.b + 60;
}
bool IsWhite(S_RGB c)
{
    return c.r > 200 && c.g > 200 && c.b > 200;
}

class DestinationPopupDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadTestTable(3, 1500, {}, {}, {{1436, u"%s  %d"}}));
        source.names = {{3, L"Harbour"}, {4, L"Mill"}};
        source.fares = {{3, 120}, {4, 250}};
        m_pPrevious = SetDestinationSource(&source);
        UIDeviceTestBase::SetUp();
    }
    void TearDown() override
    {
        UIDeviceTestBase::TearDown();
        SetDestinationSource(m_pPrevious);
        UnloadTextTable3();
    }
    CDestinationPointButton* AddPoint(int32_t id, float x, float y)
    {
        auto* point = new CDestinationPointButton(id);
        manager.AddChild(point);
        point->SetSize(CUIPoint(24.0f, 24.0f));
        point->SetPosition(CUIPoint(x, y));
        point->SetPopupKind(kPopupKind);
        point->SetTooltipText(L"?");
        point->Show();
        return point;
    }

    CFakeDestinationSource source;

private:
    IDestinationSource* m_pPrevious = nullptr;
};

} // namespace

TEST_F(DestinationPopupDeviceTest, ThePopupShowsNameAndFareBesideThePointOnScreen)
{
    const struct {
        const wchar_t* file;
        int32_t id;
        float x;
        bool left;
        const wchar_t* text;
    } cases[] = {
        {L"destination_popup_left.bmp", 3, 560.0f, true, L"Harbour  120"},
        {L"destination_popup_right.bmp", 4, 20.0f, false, L"Mill  250"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CDestinationPointButton* point = AddPoint(c.id, c.x, 200.0f);
        Frames(1);
        CUITextPopup* popup = g_UIPopupHost.GetTextPopup();
        ASSERT_NE(nullptr, popup);
        // The point is the control the popup belongs to, as when the pointer rests on it; the
        // popup then takes the point's name and fare and its place beside the point.
        point->ShowTooltipByKeyboard();
        ShowDestinationPopup(*point);
        ASSERT_FALSE(popup->IsOwnHidden());
        EXPECT_EQ(std::wstring(c.text), popup->GetText());
        Frames(2);
        ASSERT_FALSE(popup->IsOwnHidden());
        const std::vector<uint32_t> px = Draw();
        const std::wstring path = SaveArtefact(px, c.file);
        std::printf("destination popup frame saved to %ls\n", path.c_str());

        const CUIPoint p = popup->GetScreenPosition();
        const int w = int(popup->GetSize().x), h = int(popup->GetSize().y);
        ASSERT_GT(w, 40);
        ASSERT_GT(h, 20);
        EXPECT_FLOAT_EQ(c.left ? c.x - float(w) : c.x + 24.0f, p.x);
        EXPECT_FLOAT_EQ(200.0f, p.y);
        // The popup's rectangle: the window face over most of it, its gold border, and the
        // white text.
        const int x0 = int(p.x), y0 = int(p.y);
        EXPECT_GT(CountPixels(px, x0, y0, w, h, IsWindowFace), w * h / 2);
        EXPECT_GT(CountPixels(px, x0, y0, w, h, IsGoldBorder), w + h);
        EXPECT_GT(CountPixels(px, x0 + 4, y0 + 4, w - 8, h - 8, IsWhite), 20);
        // The same rectangle on the point's other side stays empty.
        const int other = c.left ? int(c.x) + 24 : int(c.x) - w;
        EXPECT_EQ(0, CountPixels(px, other, y0, w, h, IsWindowFace));
        EXPECT_EQ(0, CountPixels(px, other, y0, w, h, IsWhite));
        point->HideTooltipNow();
        point->Destroy();
    }
}

}  // namespace CALYXO_TEST_FILE
