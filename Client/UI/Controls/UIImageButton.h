#pragma once
// The icon control of the game: an icon with a frame image, an optional overlay drawn in a tint,
// a stack count (text or digit image), a clockwise cooldown sweep with an optional flash at its
// end, blink and fade of the icon, and highlight, selection and third state skins. The icon
// button is its 40 x 40 item and skill form.
#include "Client/UI/UIControl.h"
#include "Client/UI/Draw/UIImageTable.h"

#include <cstdint>

// A frame skin drawn at an offset and size; only drawn when both size components are above 0.
struct S_UI_STATE_SKIN {
    S_UI_FRAME_SKIN skin = GetDefaultFrameSkin();
    CUIPoint size;
    CUIPoint offset;

    bool IsDrawable() const { return size.x > 0.0f && size.y > 0.0f; }
};

// Control-state bits of image buttons.
enum EUIImageButtonState : uint16_t {
    UI_IMAGE_BUTTON_HIDE_COUNT = 0x1,
    UI_IMAGE_BUTTON_DIGIT_COUNT = 0x2, // counts 0..9 drawn as digit images
};

class CUIImageButton : public CUIControl {
public:
    static constexpr int kSweepPoints = 9;
    static constexpr int kFirstDigitImage = 1972;
    static constexpr uint32_t kDimmedTint = 0xA0000000u;
    static constexpr uint32_t kFlashColour = 0xC0FFFFFFu;
    static constexpr float kCountTextSize = 12.0f;

    CUIImageButton();

    // ---- Virtual slots ----
    void Draw() override;
    void UpdateState() override;
    // Also recomputes the sweep points.
    void SetSize(const CUIPoint& size) override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_IMAGE_BUTTON; }

    // ---- Icon ----
    // With a texture the size becomes (w, h), negatives taking the image's own.
    void SetIcon(const S_UI_IMAGE& image, float w = -1.0f, float h = -1.0f);
    void SetIconById(int imageId, float w = -1.0f, float h = -1.0f);
    void ClearIcon() { m_Icon = g_EmptyUIImage; }
    const S_UI_IMAGE& GetIcon() const { return m_Icon; }
    // Skill id 1 or more: the skill's icon at its own size and the count; otherwise empty.
    void SetSkillIcon(int32_t skillId, int32_t count);
    bool IsEmpty() const { return m_nEmpty != 0; }
    void SetEmpty(bool empty) { m_nEmpty = empty ? 1 : 0; }

    // ---- Count ----
    // n < 0: no count; else "%i" of n when it has at most four characters, else no text.
    void SetCount(int32_t n);
    int32_t GetCount() const { return m_nCount; }
    const wchar_t* GetCountText() const { return m_awcCount; }
    // Frame image and count mode by slot kind.
    void SetFrameKind(int32_t kind);

    // ---- Images, skins, states ----
    void SetFrameImage(const S_UI_IMAGE& image, const CUIPoint& size, const CUIPoint& offset);
    void SetOverlayImage(const S_UI_IMAGE& image, const CUIPoint& size, const CUIPoint& offset);
    const S_UI_IMAGE& GetFrameImage() const { return m_FrameImage; }
    const CUIPoint& GetFrameImageSize() const { return m_FrameSize; }
    const CUIPoint& GetFrameImageOffset() const { return m_FrameOffset; }
    // The colour the frame image is drawn in (opaque white unless set).
    void SetFrameColour(CColor32 colour) { m_FrameColour = colour; }
    CColor32 GetFrameColour() const { return m_FrameColour; }
    void SetHighlightSkin(const S_UI_FRAME_SKIN& skin, const CUIPoint& size, const CUIPoint& offset);
    void SetSelectionSkin(const S_UI_FRAME_SKIN& skin, const CUIPoint& size, const CUIPoint& offset);
    void SetThirdSkin(const S_UI_FRAME_SKIN& skin, const CUIPoint& size, const CUIPoint& offset);
    void ResetHighlightSize() { m_Highlight.size.Clear(); }
    void ResetSelectionSize() { m_Selection.size.Clear(); }
    void SetSelected(bool on) { m_nSelected = on ? 1 : 0; }
    void SetLit(bool on) { m_nLit = on ? 1 : 0; }
    void SetMarked(bool on) { m_nMarked = on ? 1 : 0; }
    void SetIconTintNormal() { m_Tint = CColor32(); }
    void SetIconTintDimmed() { m_Tint = CColor32::FromArgb(kDimmedTint); }
    void SetIconTint(CColor32 tint) { m_Tint = tint; }
    CColor32 GetIconTint() const { return m_Tint; }
    void SetIconDisabledColour(CColor32 colour) { m_IconDisabledColour = colour; }

    // ---- Fade, blink, cooldown ----
    // duration >= 0 stores everything (0 = no fade); in both cases the elapsed time restarts.
    void StartFade(float duration, float spare1, float spare2, float startAlpha, float endAlpha);
    void StartBlink(float period, CColor32 colourA, CColor32 colourB);
    void StopBlink();
    float GetBlinkPhase() const { return m_fBlinkPhase; }
    bool IsBlinking() const { return m_nBlinkOn != 0; }
    void SetCooldownTime(float total);
    void StartCooldown(float total, float remaining);
    void StopCooldown();
    void EnableCooldownFlash() { m_nFlashArmed = 1; }
    float GetSweepSpeed() const { return m_fSweepSpeed; }
    float GetSweepRemaining() const { return m_fSweepRemaining; }
    int32_t GetFlashFrames() const { return m_nFlashFrames; }
    const CUIPoint& GetSweepPoint(int i) const { return m_aSweepPoints[i < 0 ? 0 : (i >= kSweepPoints ? kSweepPoints - 1 : i)]; }
    float GetSweepDistance(int i) const { return m_afSweepDistances[i < 0 ? 0 : (i >= kSweepPoints ? kSweepPoints - 1 : i)]; }

    // The blink colour for a phase: A + (B - A) x phase, channel by channel.
    static CColor32 BlendColour(CColor32 a, CColor32 b, float phase);

protected:
    void ComputeSweepPoints();
    void UpdateSweep();
    const S_UI_IMAGE& GetMainImage() const;
    // The steps of drawing, shared with the icon button's order.
    void DrawIcon() const;
    void DrawMainImage(CColor32 colour) const;
    void DrawTinted() const;
    void DrawSweep() const;
    void DrawBlinkFlashAndSkin() const;
    void DrawCount() const;

    S_UI_IMAGE m_OverlayImage;
    CUIPoint m_OverlayOffset;
    CColor32 m_Tint;
    CUIPoint m_OverlaySize;
    CColor32 m_IconDisabledColour;
    int32_t m_nEmpty;
    S_UI_IMAGE m_Icon;
    S_UI_IMAGE m_FrameImage;
    CUIPoint m_FrameOffset;
    CUIPoint m_FrameSize;
    CColor32 m_FrameColour;
    int32_t m_nSelected;
    int32_t m_nLit;
    int32_t m_nMarked;
    S_UI_STATE_SKIN m_Highlight;
    S_UI_STATE_SKIN m_Selection;
    S_UI_STATE_SKIN m_Third;
    float m_fFadeElapsed;
    float m_fFadeDuration;
    float m_fFadeSpare1;
    float m_fFadeSpare2;
    float m_fFadeStart;
    float m_fFadeEnd;
    int32_t m_nBlinkOn;
    CColor32 m_BlinkB;
    CColor32 m_BlinkA;
    float m_fBlinkTime;
    float m_fBlinkPhase;
    float m_fBlinkPeriod;
    int32_t m_nFlashFrames;
    CColor32 m_FlashColour;
    int32_t m_nCount;
    wchar_t m_awcCount[5];
    int32_t m_nFlashArmed;
    float m_afSweepDistances[kSweepPoints];
    CUIPoint m_aSweepPoints[kSweepPoints];
    float m_fSweepSpeed;
    float m_fSweepRemaining;
    float m_fCooldownRemaining;
};

// The 40 x 40 item and skill icon: item icons by item icon id, a red mark over the icon, and the
// count drawn under the tinted pass; no frame image.
class CUIIconButton : public CUIImageButton {
public:
    static constexpr int kItemIconBase = 414;   // item icon id n is UI image n + 414
    static constexpr int kLastItemIcon = 609;
    static constexpr int kUnknownItemImage = 415;
    static constexpr uint32_t kMarkColour = 0x80FF0000u;

    CUIIconButton();

    void Draw() override;

    // Mark = 1 when flag B >= 1 and flag A is 0.
    void SetItemIcon(int32_t itemIconId, int32_t count, int32_t flagA, int32_t flagB, bool alwaysShowCount);
    // Count shown when asked or nonzero; id 0 clears the icon.
    void SetItemIconEx(int32_t itemIconId, int32_t count, int32_t mark, bool alwaysShowCount);
    void ClearItemIcon();
    int32_t GetItemIconId() const { return m_nItemIconId; }
    int32_t GetMark() const { return m_nMark; }

private:
    int32_t m_nItemIconId;
    int32_t m_nMark;
};
