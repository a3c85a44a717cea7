#pragma once
// The text being composed in the input method, drawn by the edit box inside its own text: the
// composition string in clauses, each on the background and in the text colour of its
// conversion state, on one line or wrapped over the edit box's text area.
#include "Client/UI/Controls/UIEditBuffer.h"
#include "Client/UI/Controls/UILabel.h"

#include <cstdint>
#include <vector>

struct S_UI_IME_COMPOSITION;

struct S_UI_IME_SEGMENT {
    int32_t nStart;
    int32_t nEnd;
    int32_t nAttribute;
};

class CUIImeCompositionLabel : public CUILabel {
public:
    static constexpr int32_t kCapacity = 50;
    static constexpr float kCompositionTextSize = 14.0f;
    static constexpr int32_t kResultReady = 0x40001;

    CUIImeCompositionLabel();

    // Re-reads the composition; returns the candidate list's x position (composition pixels).
    float UpdateFromIme(const S_UI_IME_COMPOSITION& composition);
    // Takes a result string into the buffer and tells the parent; false without one.
    bool TakeResult(const S_UI_IME_COMPOSITION& composition);
    void DrawSegments();
    float GetCompositionWidth() const;
    CUIPoint GetPointAt(float x) const;

    // The clauses of a composition of `length` characters from the clause offsets and the
    // attribute bytes; offsets are kept inside both the text and the attributes. *pTarget is
    // the index of the first target clause, -1 when none.
    static std::vector<S_UI_IME_SEGMENT> BuildSegments(const std::vector<uint8_t>& clauses,
                                                       const std::vector<uint8_t>& attributes,
                                                       int32_t length, int32_t* pTarget);
    static CColor32 GetBackgroundFor(int32_t attribute);
    static CColor32 GetTextColourFor(int32_t attribute);

    const CUIEditBuffer& GetBuffer() const { return m_Buffer; }
    const std::vector<S_UI_IME_SEGMENT>& GetSegments() const { return m_Segments; }
    void SetMultiLine(bool bMultiLine) { m_nMultiLine = bMultiLine ? 1 : 0; }
    bool IsMultiLine() const { return m_nMultiLine != 0; }
    void SetTextArea(const CUIPoint& origin, const CUIPoint& size) { m_AreaOrigin = origin; m_AreaSize = size; }
    void SetStartPosition(const CUIPoint& start) { m_StartPos = start; }

private:
    float SegmentWidth(const S_UI_IME_SEGMENT& segment) const;
    float CharWidth(int32_t index) const;

    CUIEditBuffer m_Buffer;
    std::vector<S_UI_IME_SEGMENT> m_Segments;
    int32_t m_nMultiLine = 0;
    CUIPoint m_AreaSize;
    CUIPoint m_AreaOrigin;
    CUIPoint m_StartPos;
};
