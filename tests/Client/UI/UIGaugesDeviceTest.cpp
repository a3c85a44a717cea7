// The last controls on a real window and device under Wine: gauges filled from the left, from
// the right and from the bottom, a slider, a keyed list with its groups and selection frame, a
// key-bind field that takes a key typed with the X test tool, an entry stack, and the model
// viewport drawing through a scene that paints its viewport one colour. The frame with the
// controls is kept as a BMP beside the test program.
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIEntryPanel.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UIKeyBindField.h"
#include "Client/UI/Lists/UIKeyedList.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/UIModelScene.h"
#include "Client/UI/Controls/UIModelViewport.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlider.h"
#include "Client/UI/Controls/UITextView.h"
#include "UIDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;

constexpr uint32_t kModelColour = 0xFFFF00FFu;

// Paints the viewport it is asked to draw into, and remembers the viewport of each call.
class CPaintingScene : public IUIModelScene {
public:
    explicit CPaintingScene(qel2::CDX9GraphicsDevice* device) : m_pDevice(device) {}
    bool GetModelAlpha(int32_t, float* alpha) override
    {
        *alpha = 0.25f;
        return true;
    }
    void SetModelAlpha(int32_t, float alpha) override { alphas.push_back(alpha); }
    void RenderSlotObject(int32_t objectId, int32_t slot) override
    {
        ++calls;
        lastId = objectId;
        lastSlot = slot;
        m_pDevice->GetViewport(viewport);
        IDirect3DDevice9* d = m_pDevice->GetD3DDevice();
        if (!depthTested) {
            // A clear covers exactly the current viewport.
            d->Clear(0, nullptr, D3DCLEAR_TARGET, kModelColour, 1.0f, 0);
            return;
        }
        // A depth-tested quad at depth 0.5 over the whole viewport, as a model would be drawn.
        struct S_VERTEX {
            float x, y, z, rhw;
            DWORD colour;
        };
        const float l = float(viewport.nX) - 0.5f, t = float(viewport.nY) - 0.5f;
        const float r = l + float(viewport.nWidth), b = t + float(viewport.nHeight);
        const S_VERTEX quad[4] = {{l, t, 0.5f, 1, kModelColour}, {r, t, 0.5f, 1, kModelColour},
                                  {l, b, 0.5f, 1, kModelColour}, {r, b, 0.5f, 1, kModelColour}};
        d->SetVertexShader(nullptr);
        d->SetPixelShader(nullptr);
        d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        d->SetTexture(0, nullptr);
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        d->SetRenderState(D3DRS_ZENABLE, TRUE);
        d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
        d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(S_VERTEX));
    }
    bool depthTested = false;
    int calls = 0;
    int32_t lastId = 0, lastSlot = 0;
    std::vector<float> alphas;
    qel2::S_DX9_VIEWPORT_RECORD viewport{};

private:
    qel2::CDX9GraphicsDevice* m_pDevice;
};

class UIGaugesDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        UIDeviceTestBase::SetUp();
        if (m_pDevice != nullptr) {
            m_pScene = std::make_unique<CPaintingScene>(m_pDevice);
            m_pPrevScene = SetUIModelScene(m_pScene.get());
        }
    }
    void TearDown() override
    {
        SetUIModelScene(m_pPrevScene);
        UIDeviceTestBase::TearDown();
    }
    // One frame drawn by hand: the callback draws inside the UI batch.
    template <class F>
    std::vector<uint32_t> DrawOnce(F draw)
    {
        if (m_pDevice->BeginScene(63, kClear, 1.0f, 0)) {
            g_UIRenderer.Begin();
            draw();
            g_UIRenderer.End();
            m_pDevice->EndScene();
        }
        return ReadBackBuffer();
    }
    static bool Is(S_RGB c, uint32_t argb)
    {
        return std::abs(c.r - int((argb >> 16) & 0xFF)) <= 8 && std::abs(c.g - int((argb >> 8) & 0xFF)) <= 8 &&
               std::abs(c.b - int(argb & 0xFF)) <= 8;
    }

    std::unique_ptr<CPaintingScene> m_pScene;
    IUIModelScene* m_pPrevScene = nullptr;
};

} // namespace

TEST_F(UIGaugesDeviceTest, TheViewportDrawsIntoItsOwnRectangleAndRestoresTheOldOne)
{
    auto* viewport = new CUIModelViewport();
    manager.AddChild(viewport);
    viewport->SetPosition(CUIPoint(100, 60));
    viewport->SetSize(CUIPoint(120, 90));
    viewport->SetRenderSlot(4);
    viewport->Show();
    qel2::S_DX9_VIEWPORT_RECORD before{}, after{};

    // Id 0 and the disabled bit draw nothing and leave the batch alone.
    viewport->SetObjectId(0);
    DrawOnce([&] { viewport->Draw(); });
    viewport->SetObjectId(77);
    viewport->SetStateWordBits(UI_WORD_DISABLED2, true);
    DrawOnce([&] { viewport->Draw(); });
    EXPECT_EQ(m_pScene->calls, 0);
    viewport->SetStateWordBits(UI_WORD_DISABLED2, false);

    const std::vector<uint32_t> px = DrawOnce([&] {
        ASSERT_TRUE(m_pDevice->GetViewport(before));
        viewport->Draw();
        ASSERT_TRUE(m_pDevice->GetViewport(after));
    });
    ASSERT_EQ(m_pScene->calls, 1);
    EXPECT_EQ(m_pScene->lastId, 77);
    EXPECT_EQ(m_pScene->lastSlot, 4);
    EXPECT_EQ(m_pScene->viewport.nX, 100);
    EXPECT_EQ(m_pScene->viewport.nY, 60);
    EXPECT_EQ(m_pScene->viewport.nWidth, 120u);
    EXPECT_EQ(m_pScene->viewport.nHeight, 90u);
    EXPECT_FLOAT_EQ(m_pScene->viewport.fMinZ, 0.0f);
    EXPECT_FLOAT_EQ(m_pScene->viewport.fMaxZ, 1.0f);
    EXPECT_EQ(after.nX, before.nX);
    EXPECT_EQ(after.nY, before.nY);
    EXPECT_EQ(after.nWidth, before.nWidth);
    EXPECT_EQ(after.nHeight, before.nHeight);
    // Drawn fully opaque, then the model's own opacity is back.
    EXPECT_EQ(m_pScene->alphas, (std::vector<float>{1.0f, 0.25f}));
    ASSERT_EQ(px.size(), size_t(kWidth) * kHeight);
    EXPECT_TRUE(Is(At(px, 160, 100), kModelColour));
    EXPECT_TRUE(Is(At(px, 99, 100), kClear));
    EXPECT_TRUE(Is(At(px, 221, 100), kClear));
}

TEST_F(UIGaugesDeviceTest, TheMasksTransparentPixelsHideTheModel)
{
    // The wait icon: an opaque ring on transparent pixels, 32 x 24.
    const S_UI_IMAGE& mask = g_UIImageTable.GetImage(1778);
    ASSERT_EQ(mask.nWidth, 32);
    auto* viewport = new CUIModelViewport();
    manager.AddChild(viewport);
    viewport->SetPosition(CUIPoint(200, 200));
    viewport->SetSize(CUIPoint(32, 24));
    viewport->SetObjectId(9);
    viewport->SetMaskImage(mask);
    viewport->Show();
    m_pScene->depthTested = true;
    const std::vector<uint32_t> px = DrawOnce([&] { viewport->Draw(); });
    ASSERT_EQ(px.size(), size_t(kWidth) * kHeight);
    EXPECT_TRUE(Is(At(px, 200 + 16, 200 + 12), kClear)) << "the model shows through the mask's transparent centre";
    EXPECT_TRUE(Is(At(px, 200 + 1, 200 + 1), kClear)) << "the model shows through the mask's transparent corner";
    EXPECT_TRUE(Is(At(px, 200 + 16 + 8, 200 + 12), kModelColour)) << "the model is missing under the mask's ring";
}

TEST_F(UIGaugesDeviceTest, AScrollPanelsClipStillHoldsAfterAViewportDrewInsideIt)
{
    auto* viewport = new CUIModelViewport();
    manager.AddChild(viewport);
    viewport->SetPosition(CUIPoint(40, 40));
    viewport->SetSize(CUIPoint(60, 60));
    viewport->SetObjectId(5);
    viewport->Show();
    const std::vector<uint32_t> px = DrawOnce([&] {
        g_UIRenderer.PushClipRect(20, 20, 200, 100);  // the band
        viewport->Draw();
        g_UIRenderer.FillRect(0, 0, float(kWidth), float(kHeight), CColor32::FromArgb(0xFF00FF00u));
        g_UIRenderer.PopClipRect();
    });
    ASSERT_EQ(px.size(), size_t(kWidth) * kHeight);
    EXPECT_TRUE(Is(At(px, 150, 60), 0xFF00FF00u)) << "the fill inside the band is missing";
    EXPECT_TRUE(Is(At(px, 300, 300), kClear)) << "the fill after the viewport ran outside the band";
    EXPECT_TRUE(Is(At(px, 10, 10), kClear)) << "the fill after the viewport ran outside the band";
    EXPECT_EQ(g_UIRenderer.GetClipDepth(), 0);
}

TEST_F(UIGaugesDeviceTest, GaugesSliderKeyedListKeyFieldAndEntryStackAreDrawnAndTakeAKey)
{
    ASSERT_EQ(RunXdotool(L"version"), 0) << "xdotool could not be run";
    auto* window = new CUIWindow(kTaskClassWindow, 0x40060);
    manager.AddChild(window);
    window->SetPosition(CUIPoint(10, 10));
    window->SetSize(CUIPoint(620, 460));
    window->SetOverlaySkin(g_UIImageTable.GetFrameSkin(119));

    // Gauges at half: from the left (red), from the right (green), from the bottom (blue).
    const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    CUIGauge* gauges[3];
    for (int i = 0; i < 3; ++i) {
        auto* g = new CUIGauge();
        window->AddChild(g);
        g->SetPosition(CUIPoint(20.0f + 130.0f * float(i), 30));
        g->SetSizeAndLayout(i < 2 ? CUIPoint(102, 22) : CUIPoint(22, 102));
        g->SetOrientation(i < 2 ? 1 : 0);
        g->SetReverse(i == 1 ? 1 : 0);
        g->SetControlColour(colours[i]);
        g->SetTextVisible(0);
        g->SetMax(10);
        g->SetValue(5);
        g->Show();
        gauges[i] = g;
    }
    auto* slider = new CUISlider();
    window->AddChild(slider);
    slider->SetPosition(CUIPoint(20, 150));
    slider->SetSize(CUIPoint(150, 20));
    slider->InitDefaults();
    slider->SetBackgroundSkin(g_UIImageTable.GetFrameSkin(46));
    slider->SetThumbImage(g_UIImageTable.GetImage(1034));
    slider->SetMaxFloat(10);
    slider->SetValue(5);
    slider->Show();

    // The list's dark track frame, its selection frame in the light blue selection look, and
    // group headers 24 high in the button look while expanded.
    auto* list = new CUIKeyedList();
    window->AddChild(list);
    ASSERT_TRUE(list->Create());
    list->SetPosition(CUIPoint(200, 150));
    list->SetSize(CUIPoint(200, 150));
    list->SetFrameSkin(g_UIImageTable.GetFrameSkin(126));
    list->SetSelectionFrame(g_UIImageTable.GetFrameSkin(115));
    list->SetHeaderSize(CUIPoint(24, 24));
    list->SetHeaderLook(0, g_UIImageTable.GetFrameSkin(111));
    for (int k = 1; k <= 3; ++k)
        list->AddEntry(L"Weapons", k, 0, 1);
    list->AddEntry(L"Potions", 4, 0, 1);
    list->ExpandAll();
    list->SelectEntry(2);
    list->Show();

    auto* field = new CUIKeyBindField();
    window->AddChild(field);
    field->SetBindings(&bindings);
    field->SetBinding(0, 1, 20);
    field->SetPosition(CUIPoint(20, 200));
    field->SetSize(CUIPoint(120, 24));
    field->SetSkins(g_UIImageTable.GetFrameSkin(111), g_UIImageTable.GetFrameSkin(114), g_UIImageTable.GetFrameSkin(112));
    field->SetNotifyCommand(CUIKeyBindField::kNotifyAccepted, 0x7401);
    field->SetNotifyCommand(CUIKeyBindField::kNotifyConflict, 0x7402);
    field->Show();
    // Three more fields, one in each display state: normal, capturing (focused) and invalid.
    CUIKeyBindField* states[3];
    for (int i = 0; i < 3; ++i) {
        auto* f = new CUIKeyBindField();
        window->AddChild(f);
        f->SetBindings(&bindings);
        f->SetBinding(0, 2, 21 + i);
        f->SetPosition(CUIPoint(20.0f + 130.0f * float(i), 400));
        f->SetSize(CUIPoint(120, 24));
        f->SetSkins(g_UIImageTable.GetFrameSkin(111), g_UIImageTable.GetFrameSkin(114), g_UIImageTable.GetFrameSkin(112));
        f->Show();
        states[i] = f;
    }
    constexpr int kF9 = 67;
    states[0]->SetKey(kF9, keys::KEYMOD_CTRL);
    states[1]->HandleMessage(S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA, UI_EVENT_FOCUS_GAINED));
    states[2]->SetKey(0, 0);

    auto* stack = new CUIEntryStack();
    window->AddChild(stack);
    stack->SetPosition(CUIPoint(420, 150));
    CUIEntryPanel* panels[2];
    for (int i = 0; i < 2; ++i) {
        auto* p = new CUIEntryPanel();
        stack->AddChild(p);
        auto* lead0 = new CUIControl();
        auto* lead1 = new CUIControl();
        auto* title = new CUILabel();
        auto* desc = new CUITextView();
        auto* state = new CUILabel();
        auto* progress = new CUINumberLabel();
        auto* number = new CUINumberLabel();
        for (CUIControl* c : {lead0, lead1, static_cast<CUIControl*>(title), static_cast<CUIControl*>(desc),
                              static_cast<CUIControl*>(state), static_cast<CUIControl*>(progress),
                              static_cast<CUIControl*>(number)}) {
            p->AddChild(c);
            c->SetSize(CUIPoint(60, 18));
        }
        p->SetParts(lead0, lead1, title, desc, state, progress, number);
        title->SetText(i == 0 ? L"First task" : L"Second task");
        const int32_t kinds[] = {2, 4};
        p->SetIds(2, kinds);
        p->SetGoal(10);
        p->SetProgress(i == 0 ? 10 : 4);
        panels[i] = p;
    }
    stack->SetPanels(panels, 2);
    stack->SetMargin(CUIPoint(4, 4));
    stack->ShowFirst(2);
    stack->Layout();
    stack->Show();
    window->Show();
    Frames(3);

    // A key typed into the focused field becomes the pending key of action 20, or a conflict.
    ClickAt(ScreenPoint(field, 60, 12));
    EXPECT_EQ(CUIElement::GetFocus(), field) << "the click did not focus the field";
    Xdo(L"key ctrl+F7");
    constexpr int kF7 = 65;
    const S_KEY_EDIT& edit = bindings.GetEditRecord(0, 20);
    if (field->GetConflictAction() != 0) {
        EXPECT_EQ(field->GetConflictCode(), kF7);
        EXPECT_EQ(field->GetConflictModifiers(), keys::KEYMOD_CTRL);
    } else {
        EXPECT_EQ(keys::WordKey1(edit.uKeyWord), keys::MakeKey(kF7, keys::KEYMOD_CTRL))
            << "the typed key is neither pending nor reported as a conflict";
        EXPECT_EQ(field->GetKeyCode(), kF7);
    }
    EXPECT_NE(CUIElement::GetFocus(), field) << "the key press did not end the capture";
    Frames(2);

    const std::vector<uint32_t> px = ReadBackBuffer();
    ASSERT_EQ(px.size(), size_t(kWidth) * kHeight);
    const std::wstring path = SaveBmp(px, L"ui_gauges_frame.bmp");
    std::printf("UI gauges frame saved to %ls\n", path.c_str());
    auto Sample = [&](const CUIElement* e, float dx, float dy) {
        const CUIPoint p = e->GetScreenPosition();
        return At(px, int(p.x + dx), int(p.y + dy));
    };
    EXPECT_TRUE(Is(Sample(gauges[0], 20, 11), colours[0])) << "no fill on the left half";
    EXPECT_FALSE(Is(Sample(gauges[0], 80, 11), colours[0])) << "the left fill runs past half";
    EXPECT_TRUE(Is(Sample(gauges[1], 80, 11), colours[1])) << "no fill on the right half";
    EXPECT_FALSE(Is(Sample(gauges[1], 20, 11), colours[1])) << "the right fill starts too early";
    EXPECT_TRUE(Is(Sample(gauges[2], 11, 80), colours[2])) << "no fill on the bottom half";
    EXPECT_FALSE(Is(Sample(gauges[2], 11, 20), colours[2])) << "the bottom fill runs past half";
    // The thumb's light knob at half of the track: 15 + 2 - 7 + 7 + 97 / 2 across, its centre 7
    // below the top.
    const S_RGB knob = Sample(slider, 65.5f + 7.0f, 7.0f);
    EXPECT_TRUE(knob.r > 190 && knob.g > 190 && knob.b > 190) << "no thumb at half of the track";

    // The keyed list: the selection frame's light blue edge on the selected row only, both group
    // headers in the expanded look, the second group below the first group's three rows.
    constexpr uint32_t kSelectionBlue = 0xFF8CC8FFu;   // look 5 frame
    constexpr uint32_t kButtonInner = 0xFFE6C878u;     // look 2 inner line
    constexpr uint32_t kHoverInner = 0xFFFFF0AAu;      // look 3 inner line
    constexpr uint32_t kPressedInner = 0xFF5A3C14u;    // look 4 inner line
    const CUIPoint marker = list->GetSelectionMarker();
    ASSERT_GE(marker.GetPixelY(), 0.0f) << "no selection marker";
    const CUIKeyedListItem* selected = list->FindEntry(2);
    const CUIKeyedListItem* other = list->FindEntry(3);
    ASSERT_TRUE(selected != nullptr && other != nullptr);
    EXPECT_TRUE(Is(Sample(list, marker.GetPixelX() + 1.0f, marker.GetPixelY() + 8.0f), kSelectionBlue))
        << "no selection frame at the selected row";
    EXPECT_FALSE(Is(Sample(other, 1.0f, 8.0f), kSelectionBlue)) << "an unselected row is framed";
    ASSERT_EQ(2, list->GetGroupCount());
    for (int g = 0; g < 2; ++g) {
        const CUICheckBox* header = list->GetGroup(g)->pHeader;
        EXPECT_TRUE(Is(Sample(header, 1.0f, 12.0f), kButtonInner)) << "group " << g << " header not drawn expanded";
    }
    const CUICheckBox* second = list->GetGroup(1)->pHeader;
    EXPECT_GT(second->GetScreenPosition().y, list->FindEntry(3)->GetScreenPosition().y)
        << "the second group does not follow the first group's rows";

    // The key-bind fields: the inner line of each state's frame.
    EXPECT_EQ(CUIKeyBindField::DISPLAY_NORMAL, states[0]->GetDisplayState());
    EXPECT_EQ(CUIKeyBindField::DISPLAY_CAPTURING, states[1]->GetDisplayState());
    EXPECT_EQ(CUIKeyBindField::DISPLAY_INVALID, states[2]->GetDisplayState());
    EXPECT_TRUE(Is(Sample(states[0], 1.0f, 12.0f), kButtonInner)) << "normal field frame missing";
    EXPECT_TRUE(Is(Sample(states[1], 1.0f, 12.0f), kPressedInner)) << "capturing field frame missing";
    EXPECT_TRUE(Is(Sample(states[2], 1.0f, 12.0f), kHoverInner)) << "invalid field frame missing";

    // The entry stack: both panels' titles show light text, one under the other, and nothing of
    // the stack is drawn below its height.
    auto LightPixels = [&](const CUIElement* e) {
        const CUIPoint p = e->GetScreenPosition();
        int n = 0;
        for (int y = 0; y < int(e->GetSize().y); ++y)
            for (int x = 0; x < int(e->GetSize().x); ++x) {
                const S_RGB c = At(px, int(p.x) + x, int(p.y) + y);
                n += (c.r > 200 && c.g > 200 && c.b > 200) ? 1 : 0;
            }
        return n;
    };
    for (int i = 0; i < 2; ++i)
        EXPECT_GT(LightPixels(panels[i]->GetTitle()), 0) << "panel " << i << " shows no title";
    EXPECT_GT(panels[1]->GetScreenPosition().y, panels[0]->GetScreenPosition().y);
}

}  // namespace CALYXO_TEST_FILE
