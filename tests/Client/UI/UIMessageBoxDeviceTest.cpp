// A message box on a real window and device under Wine, with the sample UI sheet: opened by a
// window that is not at the screen's origin, it is drawn centred on the screen; when the back
// buffer shrinks (a change of display mode) the box keeps its place as a fraction of the screen,
// and a new message centres it on the new screen. The frames are kept as BMPs beside the test
// program.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/UIWindow.h"
#include "Support/DevicePixels.h"
#include "UIDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;

class UIMessageBoxDeviceTest : public UIDeviceTestBase {
protected:
    struct S_BOUNDS {
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;  // x1, y1 one past the last pixel
        bool Empty() const { return x1 < 0; }
        float CentreX() const { return 0.5f * float(x0 + x1); }
        float CentreY() const { return 0.5f * float(y0 + y1); }
    };

    // The frame drawn once and read back at the back buffer's own size.
    testing_support::S_TARGET_PIXELS DrawAndRead()
    {
        Frames(2);
        if (m_pDevice->BeginScene(63, kClear, 1.0f, 0)) {
            manager.DrawTree();
            m_pDevice->EndScene();
        }
        return testing_support::ReadBackBufferPixels(m_pDevice->GetD3DDevice());
    }
    // The rectangle of every pixel that is not the cleared background.
    static S_BOUNDS DrawnBounds(const testing_support::S_TARGET_PIXELS& px)
    {
        S_BOUNDS b;
        for (int y = 0; y < int(px.nHeight); ++y)
            for (int x = 0; x < int(px.nWidth); ++x)
                if ((px.At(x, y) & 0xFFFFFFu) != (kClear & 0xFFFFFFu)) {
                    b.x0 = std::min(b.x0, x);
                    b.y0 = std::min(b.y0, y);
                    b.x1 = std::max(b.x1, x + 1);
                    b.y1 = std::max(b.y1, y + 1);
                }
        return b;
    }
    static void Keep(const testing_support::S_TARGET_PIXELS& px, const wchar_t* name)
    {
        if (px.nWidth == uint32_t(kWidth) && px.nHeight == uint32_t(kHeight)) {
            const std::wstring path = SaveArtefact(px.pixels, name);
            std::fprintf(stderr, "frame: %ls\n", path.c_str());
        }
    }
};

} // namespace

TEST_F(UIMessageBoxDeviceTest, TheBoxIsDrawnAtTheScreenCentreAndCentredAgainOnASmallerScreen)
{
    // The opener sits away from the origin and draws nothing itself.
    CUIWindow* owner = new CUIWindow(kTaskClassWindow, 0x40071);
    manager.AddChild(owner);
    owner->SetPosition(CUIPoint(40.0f, 30.0f));
    owner->SetSize(CUIPoint(200.0f, 100.0f));
    owner->Show();
    const wchar_t* texts[1] = {L"OK"};
    CUIMessageBox* box = owner->OpenMessageBoxEx(nullptr, L"Centred on the screen", 1, texts, 0, nullptr);
    ASSERT_NE(box, nullptr);

    testing_support::S_TARGET_PIXELS px = DrawAndRead();
    Keep(px, L"message_box_centred.bmp");
    ASSERT_EQ(px.nWidth, uint32_t(kWidth));
    S_BOUNDS drawn = DrawnBounds(px);
    ASSERT_FALSE(drawn.Empty());
    EXPECT_NEAR(drawn.CentreX(), kWidth / 2.0f, 1.5f);
    EXPECT_NEAR(drawn.CentreY(), kHeight / 2.0f, 1.5f);
    const float leftFraction = float(drawn.x0) / float(kWidth), topFraction = float(drawn.y0) / float(kHeight);

    // The back buffer shrinks to 512 x 384, as a change of display mode does.
    qel2::S_DX9_PRESENT_DESC present = m_pDevice->GetPresentDesc();
    present.nWidth = present.nDepthWidth = 512;
    present.nHeight = present.nDepthHeight = 384;
    ASSERT_TRUE(m_pDevice->Reset(present, true));
    px = DrawAndRead();
    ASSERT_EQ(px.nWidth, 512u);
    drawn = DrawnBounds(px);
    ASSERT_FALSE(drawn.Empty());
    // The box keeps its place as a fraction of the screen.
    EXPECT_NEAR(float(drawn.x0) / 512.0f, leftFraction, 2.0f / 512.0f);
    EXPECT_NEAR(float(drawn.y0) / 384.0f, topFraction, 2.0f / 384.0f);

    // A new message lays the box out again and centres it on the smaller screen.
    box->SetMessage(L"Centred again on the smaller screen");
    px = DrawAndRead();
    drawn = DrawnBounds(px);
    ASSERT_FALSE(drawn.Empty());
    EXPECT_NEAR(drawn.CentreX(), 256.0f, 1.5f);
    EXPECT_NEAR(drawn.CentreY(), 192.0f, 1.5f);
}

}  // namespace CALYXO_TEST_FILE
