#pragma once
// A small animated image: an image with a child image that steps through a list of image ids
// over a period, each drawn normally or additively, with an alpha that can swing between two
// bounds (the waiting icon of a unique message).
#include "Client/UI/Controls/UIAlphaPulse.h"
#include "Client/UI/Controls/UIImage.h"

class CUIAnimatedImage : public CUIImage {
public:
    static constexpr int kMaxFrames = 20;

    CUIAnimatedImage();

    // ---- Virtual slots ----
    void UpdateState() override;
    void Draw() override;
    // Creates the child image (once); false when it cannot be created.
    virtual bool Create();

    // Frames first..last (at most kMaxFrames); refused when first > last. The period is clamped
    // to at least 0.
    bool SetFrames(float period, int firstImageId, int lastImageId);
    void SetChildPosition(const CUIPoint& point);
    void SetChildSize(const CUIPoint& point);
    void SetAdditive(bool self, bool child);
    void SetBlink(uint8_t from, uint8_t to, float duration) { m_Blink.Set(from, to, duration, 1); }

    int GetFrameCount() const { return m_nFrameCount; }
    int GetCurrentFrame() const { return m_nCurrentFrame; }
    int GetFrameImageId(int i) const { return (i >= 0 && i < m_nFrameCount) ? m_anFrames[i] : -1; }
    CUIImage* GetChildImage() const;
    bool IsAdditive() const { return m_nAdditive != 0; }

private:
    class CFrameImage;
    void ShowCurrentFrame();

    CFrameImage* m_pChild = nullptr;
    int32_t m_anFrames[kMaxFrames] = {};
    int32_t m_nFrameCount = 0;
    int32_t m_nCurrentFrame = 0;
    float m_fTime = 0.0f;
    float m_fPeriod = 0.0f;
    int32_t m_nAdditive = 0;
    int32_t m_nChildAdditive = 0;
    CUIAlphaPulse m_Blink;
};
