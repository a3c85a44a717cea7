#pragma once
// The exit screen (8, 0x40003): a picture over a full-screen box that fade in from black, stay,
// fade out again and then close the application, nine seconds after it opened.
#include "Client/UI/UIWindow.h"

class CUIColorBox;
class CUIImage;

class CBenchmarkExitWindow : public CUIWindow {
public:
    static constexpr int32_t kAppExitCommand = 57665; // ID_APP_EXIT

    CBenchmarkExitWindow();

    void Build();
    void UpdateState() override;

    // The grey level 0..255 of the fade at t seconds; -1 from 9 s on (time to close).
    static int FadeLevel(float t);

    CUIImage* GetPicture() const { return m_pPicture; }
    CUIColorBox* GetColourBox() const { return m_pBox; }
    float GetElapsed() const { return m_fElapsed; }

private:
    CUIImage* m_pPicture = nullptr;
    CUIColorBox* m_pBox = nullptr;
    float m_fElapsed = 0.0f;
};
