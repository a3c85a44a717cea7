#pragma once
// The card view of the make panel (window 0x40012): the make actor in a model viewport inside a
// card frame, with its name. Showing it plays a ten-step opening: a run of the frame images sweeps
// over the card, the card's own skin appears from step 3, and at step 8 the actor and its name
// come up.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUIImage;
class CUILabel;
class CUIModelViewport;

class CCharacterCardPanel : public CUIWindow {
public:
    static constexpr int32_t kSteps = 10;
    static constexpr float kStepSeconds = 0.066f;
    static constexpr int32_t kActorStep = 8;
    static constexpr int32_t kSkinStep = 3;
    static constexpr float kWidth = 312.0f;
    static constexpr float kHeight = 388.0f;

    CCharacterCardPanel();

    bool Build();
    void Show() override;
    void UpdateState() override;
    void Draw() override;

    // The name label takes the make actor's current name.
    void RefreshName();
    // The first and last (exclusive) frame image drawn at an opening step.
    static void GetFrameRun(int32_t step, int32_t* pFirst, int32_t* pLast);

    int32_t GetStep() const { return m_nStep; }
    CUIModelViewport* GetViewport() const { return m_pViewport; }
    CUILabel* GetNameLabel() const { return m_pName; }
    CUIImage* GetNameImage() const { return m_pNameImage; }

private:
    void EnterStep(int32_t step);

    CUIModelViewport* m_pViewport = nullptr;
    CUIImage* m_pNameImage = nullptr;
    CUILabel* m_pName = nullptr;
    int32_t m_nStep = kSteps;
    float m_fElapsed = 0.0f;
};
