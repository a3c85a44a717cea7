/*
 * Holds the text being composed and draws it as coloured segments. UpdateFromIme copies text and
 * cursor into m_Buffer and has BuildSegments fill m_Segments, which the width and draw methods
 * read; TakeResult puts finished text into the same buffer and tells the parent. Drawing is either
 * one line from x 0 or wrapped inside an area, and GetPointAt repeats that wrapping to turn a
 * width into a position.
 */
#include "Client/UI/Input/UIImeCompositionLabel.h"

#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Input/UIIme.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Both the height of a segment's box and the distance between lines in multi-line drawing.
constexpr float kLineStep = 16.0f;

// The UTF-16 text of a string part (which ends in a zero unit).
std::wstring PartText(const std::vector<uint8_t>& bytes)
{
    std::wstring text;
    for (size_t at = 0; at + 2 <= bytes.size(); at += 2) {
        uint16_t unit = 0;
        std::memcpy(&unit, bytes.data() + at, 2);
        if (unit == 0)
            break;
        text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
}

} // namespace

CUIImeCompositionLabel::CUIImeCompositionLabel()
{
    m_Buffer.Allocate(kCapacity);
}

CColor32 CUIImeCompositionLabel::GetBackgroundFor(int32_t attribute)
{
    switch (attribute) {
    case 1: return CColor32(86, 188, 255, 255);
    case 2: return CColor32(72, 232, 154, 255);
    case 3: return CColor32(206, 162, 112, 255);
    case 4:
    case 5: return CColor32(90, 50, 240, 255);
    default: return CColor32(178, 238, 240, 255);
    }
}

CColor32 CUIImeCompositionLabel::GetTextColourFor(int32_t attribute)
{
    return attribute == 4 || attribute == 5 ? CColor32(220, 215, 255, 255) : CColor32(255, 255, 255, 255);
}

// Clause offsets are boundaries, so n of them give at most n - 1 segments: 0, 2, 5 give 0..2 and
// 2..5, the end being exclusive. Each segment takes the attribute of its first character. pTarget
// receives the index of the first segment with attribute 1 or 3, or -1 if there is none.
std::vector<S_UI_IME_SEGMENT> CUIImeCompositionLabel::BuildSegments(const std::vector<uint8_t>& clauses,
                                                                    const std::vector<uint8_t>& attributes,
                                                                    int32_t length, int32_t* pTarget)
{
    std::vector<S_UI_IME_SEGMENT> segments;
    if (pTarget != nullptr)
        *pTarget = -1;
    const size_t offsets = clauses.size() / 4;
    // Without clauses the whole text is one segment with attribute 0.
    if (offsets == 0) {
        segments.push_back({0, length, 0});
        return segments;
    }
    // The input method's offsets are trusted no further than the text and its attributes.
    const int64_t limit = std::min<int64_t>(static_cast<int64_t>(attributes.size()), std::max(length, 0));
    auto offsetAt = [&](size_t i) {
        uint32_t v = 0;
        std::memcpy(&v, clauses.data() + 4 * i, 4);
        return static_cast<int64_t>(v);
    };
    for (size_t i = 0; i + 1 < offsets; ++i) {
        const int64_t start = offsetAt(i);
        // This also guards the attribute lookup below, since limit is no larger than the attribute
        // count.
        if (start >= limit)
            continue;
        const int64_t end = std::min(offsetAt(i + 1), limit);
        const int32_t attribute = attributes[static_cast<size_t>(start)];
        // The index is taken before the push, so it is that of the segment about to be added.
        if (pTarget != nullptr && *pTarget < 0 && (attribute == 1 || attribute == 3))
            *pTarget = static_cast<int32_t>(segments.size());
        // Offsets that run backwards give an empty segment instead of a negative length.
        segments.push_back({static_cast<int32_t>(start), static_cast<int32_t>(std::max(end, start)), attribute});
    }
    return segments;
}

// Returns the text width up to the start of the target segment. Without a target it measures to
// one character before the end of the first segment: 4 characters for a single segment of 5. Empty
// text clears everything and gives 0.
float CUIImeCompositionLabel::UpdateFromIme(const S_UI_IME_COMPOSITION& composition)
{
    const std::vector<uint8_t>& text = composition.aParts[UI_IME_COMP_STR];
    const std::wstring composed = PartText(text);
    if (composed.empty()) {
        m_Buffer.Clear();
        m_Segments.clear();
        return 0.0f;
    }
    m_Segments.clear();
    m_Buffer.SetText(composed.c_str());
    m_Buffer.SetCaret(composition.nCursor);
    int32_t target = -1;
    // The length comes from the buffer, so the segments are bounded by the text that will be
    // drawn.
    m_Segments = BuildSegments(composition.aParts[UI_IME_COMP_CLAUSE], composition.aParts[UI_IME_COMP_ATTR],
                               m_Buffer.GetLength(), &target);
    int32_t upTo = 0;
    if (target >= 0)
        upTo = m_Segments[static_cast<size_t>(target)].nStart;
    else if (!m_Segments.empty())
        upTo = std::max(m_Segments.front().nEnd - 1, 0);
    return g_UIFont.GetTextWidthN(kCompositionTextSize, m_Buffer.GetText(), upTo, m_nFontStyle);
}

bool CUIImeCompositionLabel::TakeResult(const S_UI_IME_COMPOSITION& composition)
{
    const std::wstring result = PartText(composition.aParts[UI_IME_RESULT_STR]);
    if (result.empty())
        return false;
    // The buffer is filled before the parent is told, so the parent can read the result while
    // handling the message.
    m_Buffer.SetText(result.c_str());
    if (CUIElement* parent = GetParent()) {
        S_TASK_MESSAGE msg(GetClassCode(), GetId(), TASK_KIND_DATA, kResultReady);
        parent->HandleMessage(msg);
    }
    return true;
}

float CUIImeCompositionLabel::CharWidth(int32_t index) const
{
    return g_UIFont.GetTextWidthN(kCompositionTextSize, m_Buffer.GetText() + index, 1, m_nFontStyle);
}

float CUIImeCompositionLabel::SegmentWidth(const S_UI_IME_SEGMENT& segment) const
{
    // Segments can be older than the text, as TakeResult replaces the text alone. Clamping the end
    // to no less than the start keeps the count from going negative.
    const int32_t start = std::clamp(segment.nStart, 0, m_Buffer.GetLength());
    const int32_t end = std::clamp(segment.nEnd, start, m_Buffer.GetLength());
    return g_UIFont.GetTextWidthN(kCompositionTextSize, m_Buffer.GetText() + start, end - start, m_nFontStyle);
}

float CUIImeCompositionLabel::GetCompositionWidth() const
{
    float width = 0.0f;
    for (const S_UI_IME_SEGMENT& segment : m_Segments)
        width += SegmentWidth(segment);
    return width;
}

void CUIImeCompositionLabel::DrawSegments()
{
    const wchar_t* text = m_Buffer.GetText();
    const int32_t length = m_Buffer.GetLength();
    if (!m_nMultiLine) {
        float x = 0.0f;
        for (const S_UI_IME_SEGMENT& segment : m_Segments) {
            const int32_t start = std::clamp(segment.nStart, 0, length);
            const int32_t end = std::clamp(segment.nEnd, start, length);
            const float width = SegmentWidth(segment);
            DrawBox(CUIPoint(x, 0), CUIPoint(width, 18), GetBackgroundFor(segment.nAttribute), CColor32());
            DrawText(text + start, end - start, GetTextColourFor(segment.nAttribute), CUIPoint(x, 2),
                     kCompositionTextSize, m_nFontStyle);
            x += width;
        }
        return;
    }
    const float areaX = m_AreaOrigin.GetPixelX();
    const float areaY = m_AreaOrigin.GetPixelY();
    const float areaW = m_AreaSize.GetPixelX();
    // Top of the last whole line: an area 50 high holds three lines, so it lies 32 below the
    // area's top.
    const float lastLine = areaY + (std::floor(m_AreaSize.GetPixelY() / kLineStep) - 1.0f) * kLineStep;
    float x = m_StartPos.GetPixelX();
    float y = m_StartPos.GetPixelY();
    // Only the drawn position is clamped; y itself goes on counting. Text beyond the area is
    // therefore drawn over the last line, and an area lower than one line uses its top.
    auto lineY = [&] { return std::max(areaY, std::min(y, lastLine)); };
    for (const S_UI_IME_SEGMENT& segment : m_Segments) {
        const int32_t start = std::clamp(segment.nStart, 0, length);
        const int32_t end = std::clamp(segment.nEnd, start, length);
        // A run is the part of a segment that lies on one line; it is drawn when the line is full
        // or the segment ends.
        int32_t runStart = start;
        float runX = x;
        float runW = 0.0f;
        auto drawRun = [&](int32_t runEnd) {
            // The run is empty when a segment's first character already has to wrap.
            if (runEnd <= runStart)
                return;
            DrawBox(CUIPoint(runX, lineY()), CUIPoint(runW, kLineStep), GetBackgroundFor(segment.nAttribute), CColor32());
            DrawText(text + runStart, runEnd - runStart, GetTextColourFor(segment.nAttribute),
                     CUIPoint(runX, lineY() + 1.0f), kCompositionTextSize, m_nFontStyle);
        };
        for (int32_t i = start; i < end; ++i) {
            const float w = CharWidth(i);
            // In an area 100 wide starting at 0, a run that ends at 95 has no room for a character
            // 14 wide, so the run is drawn and the character starts the next line.
            if (runX + runW + w > areaX + areaW) {
                drawRun(i);
                runStart = i;
                runX = areaX;
                runW = 0.0f;
                y += kLineStep;
            }
            runW += w;
        }
        drawRun(end);
        // The next segment continues on the same line where this run ended.
        x = runX + runW;
    }
}

CUIPoint CUIImeCompositionLabel::GetPointAt(float pixels) const
{
    if (!m_nMultiLine)
        return CUIPoint(0, 0);
    const float areaX = m_AreaOrigin.GetPixelX();
    const float areaW = m_AreaSize.GetPixelX();
    float x = m_StartPos.GetPixelX();
    float y = m_StartPos.GetPixelY();
    float walked = 0.0f;
    // Whole characters are walked until the width is reached: with characters 14 wide, 20 pixels
    // stop after two, at 28. A width of 0 gives the start position.
    for (int32_t i = 0; i < m_Buffer.GetLength() && walked < pixels; ++i) {
        const float w = CharWidth(i);
        // Wrapping is tested only when another character is placed, so a point at the end of a
        // full line stays on that line. Unlike in drawing, y is not held inside the area.
        if (x + w > areaX + areaW) {
            x = areaX;
            y += kLineStep;
        }
        x += w;
        walked += w;
    }
    return CUIPoint(x, y);
}
