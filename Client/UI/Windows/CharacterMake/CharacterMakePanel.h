#pragma once
// The make panel of character make (window 0x40011): the chosen character is shaped through a
// menu of ten entries (nine choice pages and the name panel), two sliders (height and shape), a
// rotate area and a card view, with reset, OK and back in a button bar. Showing the panel plays a
// reveal in half-second steps: the strips, the title, the bar and menu, then the caption, the
// sliders and the card toggle.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CCaptionPanel;
class CCharacterCardPanel;
class CImageStrip;
class CLookChoiceWindow;
class CNamePanel;
class CPreviewRotateHandle;
class CUIImage;
class CUISlider;
class CUITextButton;

class CCharacterMakePanel : public CUIWindow {
public:
    static constexpr int32_t kRevealDone = 6;
    static constexpr float kRevealStepSeconds = 0.5f;
    static constexpr int32_t kMenuButtons = 10;
    static constexpr int32_t kNamePage = 9;
    static constexpr int32_t kNoPageCaption = 74;  // table 2
    static constexpr float kRotateStep = 0.1f;

    CCharacterMakePanel();

    // familyEditable: the account has no character yet, so the name panel takes a family name.
    bool Build(bool familyEditable);
    void Show() override;
    void UpdateState() override;
    void OnKeyTick(S_UI_INPUT_EVENT& ev) override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    int32_t GetRevealStep() const { return m_nRevealStep; }
    bool IsCardView() const { return m_nCardView != 0; }
    CPreviewRotateHandle* GetRotateArea() const { return m_pRotate; }
    CUITextButton* GetToggle() const { return m_pToggle; }
    CUISlider* GetHeightSlider() const { return m_pHeightSlider; }
    CUISlider* GetShapeSlider() const { return m_pShapeSlider; }
    CUITextButton* GetResetButton() const { return m_pReset; }
    CUITextButton* GetOkButton() const { return m_pOk; }
    CUITextButton* GetBackButton() const { return m_pBack; }
    CImageStrip* GetTopStrip() const { return m_pTopStrip; }
    CImageStrip* GetBottomStrip() const { return m_pBottomStrip; }
    CUIImage* GetTitle() const { return m_pTitle; }
    CCaptionPanel* GetCaption() const { return m_pCaption; }
    CCharacterCardPanel* GetCard() const { return m_pCard; }
    CUIWindow* GetButtonBar() const { return m_pBar; }
    CUIWindow* GetMenu() const { return m_pMenu; }
    CUITextButton* GetMenuButton(int32_t i) const;
    CLookChoiceWindow* GetChoiceList() const { return m_pChoices; }
    CNamePanel* GetNamePanel() const { return m_pNamePanel; }

private:
    bool BuildBar();
    bool BuildMenu();
    bool BuildSliders();
    void EnterRevealStep(int32_t step);
    void PlaceRotateArea(bool onCard);
    void EnableControls(bool enabled);
    void SetCaption(int32_t textId);
    void OpenPage(int32_t page);
    void OnMenuButton(int32_t button);
    void OnChoice(int32_t page, int32_t entry, int32_t close);
    void OnOk();
    void ToggleCardView();
    void ShowSliderValues();

    CPreviewRotateHandle* m_pRotate = nullptr;
    CUITextButton* m_pToggle = nullptr;
    CUISlider* m_pHeightSlider = nullptr;
    CUISlider* m_pShapeSlider = nullptr;
    CUITextButton* m_pReset = nullptr;
    CUITextButton* m_pOk = nullptr;
    CUITextButton* m_pBack = nullptr;
    CImageStrip* m_pTopStrip = nullptr;
    CImageStrip* m_pBottomStrip = nullptr;
    CUIImage* m_pTitle = nullptr;
    CCaptionPanel* m_pCaption = nullptr;
    CCharacterCardPanel* m_pCard = nullptr;
    CUIWindow* m_pBar = nullptr;
    CUIWindow* m_pMenu = nullptr;
    CUITextButton* m_apMenuButtons[kMenuButtons] = {};
    CLookChoiceWindow* m_pChoices = nullptr;
    CNamePanel* m_pNamePanel = nullptr;
    int32_t m_nRevealStep = kRevealDone;
    float m_fRevealCountdown = kRevealStepSeconds;
    int32_t m_nCardView = 0;
};
