#pragma once
// The benchmark's first screen (8, 0x40001): a logo, a blinking prompt that any key or click
// dismisses, and then the preset chooser. Its exit command turns the world off and opens the
// fading exit screen.
#include "Client/UI/UIWindow.h"

class CBenchmarkExitWindow;
class CPresetChooserWindow;
class CUIImage;
class CUIImageButton;

class CBenchmarkStartWindow : public CUIWindow {
public:
    CBenchmarkStartWindow();

    void Build();
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void Show() override;
    void Hide() override;
    void UpdateState() override;
    void OnDestroy() override;
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;

    // Places the parts for the screen size; does nothing while the size is the last one laid out.
    void Layout() override;
    void OpenExitWindow();

    CUIImage* GetLogo() const { return m_pLogo; }
    CUIImage* GetLogoMark() const { return m_pMark; }
    CUIImageButton* GetSplash() const { return m_pSplash; }
    CUIImage* GetBottomImage() const { return m_pBottom; }
    CPresetChooserWindow* GetChooser() const { return m_pChooser; }
    CBenchmarkExitWindow* GetExitWindow() const { return m_pExit; }

private:
    // The prompt goes and the chooser comes; true when the prompt was showing.
    bool DismissSplash();

    CUIImage* m_pLogo = nullptr;
    CUIImage* m_pMark = nullptr;
    CUIImageButton* m_pSplash = nullptr;
    CUIImage* m_pBottom = nullptr;
    CPresetChooserWindow* m_pChooser = nullptr;
    CBenchmarkExitWindow* m_pExit = nullptr;
    int m_nLaidOutWidth = 0;
    int m_nLaidOutHeight = 0;
};
