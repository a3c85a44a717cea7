/*
 * Turns one or two numbers into label text and draws a pair in up to three colours. The setters
 * store the numbers as doubles and call Refresh, which formats them with FormatNumber, joins a
 * pair through FillPairText and hands the result to SetText. Refresh also records the character
 * counts of the three runs, and Draw later cuts the text by these counts, so text and counts must
 * come from the same Refresh. Colours are read only while drawing and need no Refresh.
 */
#include "Client/UI/Controls/UINumberLabel.h"

#include "Client/Data/TextTables.h"
#include "Client/Data/Formats/UITextTable.h"

#include <cwchar>
#include <string>

namespace {

// A text of table 1, or null when the table does not have it.
const wchar_t* FindText1(int index)
{
    // The fallback text is recognised by its address, not by its characters.
    const wchar_t* text = GetText1(index);
    return (text == nullptr || text == GetFallbackText()) ? nullptr : text;
}

struct S_UNIT {
    uint16_t uFlag;
    int nText;
};
// The order is the priority: with UI_NUMBER_UNIT_A and UI_NUMBER_UNIT_C both set, text 294 is
// used.
constexpr S_UNIT kUnits[] = {{UI_NUMBER_UNIT_A, 294}, {UI_NUMBER_UNIT_B, 269}, {UI_NUMBER_UNIT_C, 295},
                             {UI_NUMBER_UNIT_D, 296}, {UI_NUMBER_UNIT_E, 297}, {UI_NUMBER_UNIT_F, 298},
                             {UI_NUMBER_UNIT_G, 299}, {UI_NUMBER_UNIT_H, 389}};

// Puts the two strings in place of the first two "%s" of the pair text ("%%" is a percent sign);
// the text comes from a data file, so it is never used as a format string. False when the result
// would not fit in maxChars characters.
bool FillPairText(const wchar_t* pattern, const wchar_t* first, const wchar_t* second, size_t maxChars,
                  std::wstring* pOut)
{
    // The pattern "%s/%s" with 12 and 30 gives "12/30". A third "%s" and a single "%" are copied
    // as they stand. The result is built in a local string, so *pOut is untouched on failure.
    std::wstring out;
    int nUsed = 0;
    for (const wchar_t* p = pattern; *p != 0; ++p) {
        if (p[0] == L'%' && p[1] == L's' && nUsed < 2) {
            out += nUsed == 0 ? first : second;
            ++nUsed;
            ++p;
        } else if (p[0] == L'%' && p[1] == L'%') {
            out += L'%';
            ++p;
        } else {
            out += *p;
        }
        if (out.size() > maxChars)
            return false;
    }
    *pOut = out;
    return true;
}

} // namespace

CUINumberLabel::CUINumberLabel()
    : m_uColourOptions(0), m_fValue(0.0), m_fSecondValue(0.0), m_nPairDisplay(0), m_uFormatFlags(0), m_nFirstLength(0),
      m_nSecondLength(0), m_nMiddleLength(0), m_FirstColour(255, 255, 255, 255), m_SecondColour(255, 255, 255, 255)
{
    SetTypeCode(UI_CONTROL_NUMBER_LABEL);
    Refresh();
}

int CUINumberLabel::FormatNumber(double value, wchar_t* buffer, int capacity) const
{
    if (buffer == nullptr || capacity < 1)
        return 0;
    const bool bDecimal = (m_uFormatFlags & UI_NUMBER_ONE_DECIMAL) != 0;
    const wchar_t* format;
    // Zero and negative values get no plus. The test is on the unrounded value, so 0.3 without the
    // decimal flag shows as "+0".
    if (value > 0.0 && (m_uFormatFlags & UI_NUMBER_PLUS_SIGN))
        format = bDecimal ? L"+%.1f" : L"+%.0f";
    else
        format = bDecimal ? L"%.1f" : L"%.0f";
    const int n = std::swprintf(buffer, static_cast<size_t>(capacity), format, value);
    if (n < 0 || n > capacity - 1) {
        buffer[0] = 0;
        return 0;
    }
    int length = n;
    for (const S_UNIT& unit : kUnits) {
        if (!(m_uFormatFlags & unit.uFlag))
            continue;
        if (const wchar_t* text = FindText1(unit.nText)) {
            const size_t nUnit = std::wcslen(text);
            // With a capacity of 128 and 4 characters used, 123 is left, so a unit text of up to
            // 122 characters is added and a longer one is dropped.
            if (static_cast<long long>(nUnit) < static_cast<long long>(capacity) - length - 1) {
                std::wmemcpy(buffer + length, text, nUnit + 1);
                length += static_cast<int>(nUnit);
            }
        }
        // This also ends the search when the unit text was missing or too long; no later unit is
        // tried instead.
        break; // the first set unit flag wins
    }
    return length;
}

void CUINumberLabel::Refresh()
{
    wchar_t first[kBufferChars];
    if (m_nPairDisplay == 0) {
        FormatNumber(m_fValue, first, kBufferChars);
        SetText(first);
        return;
    }
    wchar_t second[kBufferChars];
    // Both lengths include the unit text, so a unit is drawn in the colour of its number.
    m_nFirstLength = FormatNumber(m_fValue, first, kBufferChars);
    m_nSecondLength = FormatNumber(m_fSecondValue, second, kBufferChars);
    const int nPairText = (m_uFormatFlags & UI_NUMBER_PAIR_B) ? 364 : ((m_uFormatFlags & UI_NUMBER_PAIR_C) ? 365 : 363);
    std::wstring pair;
    const wchar_t* pattern = FindText1(nPairText);
    if (pattern == nullptr || !FillPairText(pattern, first, second, kBufferChars - 1, &pair))
        pair.clear();
    // For "12/30" this is 5 - 2 - 2 = 1, the slash. The split fits a pattern that starts with the
    // first number and ends with the second, as Draw takes the runs in that order. A missing or
    // too long pair text leaves the label empty.
    m_nMiddleLength = pair.empty() ? 0 : static_cast<int32_t>(pair.size()) - m_nFirstLength - m_nSecondLength;
    SetText(pair.c_str());
}

// The integer setters lose nothing here, because a double holds each 32-bit integer exactly. The
// notification goes out after the text is refreshed, so a receiver reads the new state.
void CUINumberLabel::StoreValue(double value)
{
    if (value != m_fValue) {
        m_fValue = value;
        Refresh();
    }
    FireNotify(1);
}

void CUINumberLabel::SetValue(int32_t value)
{
    StoreValue(static_cast<double>(value));
}

void CUINumberLabel::SetUnsignedValue(uint32_t value)
{
    StoreValue(static_cast<double>(value));
}

void CUINumberLabel::SetFloatValue(float value)
{
    StoreValue(static_cast<double>(value));
}

void CUINumberLabel::StoreSecond(double value)
{
    // While the pair display is off, an equal value must still go through: the first call with 0
    // equals the initial value but has to turn the pair on.
    if (m_nPairDisplay != 0 && value == m_fSecondValue)
        return;
    m_fSecondValue = value;
    m_nPairDisplay = 1;
    Refresh();
}

void CUINumberLabel::SetSecondValue(int32_t value)
{
    StoreSecond(static_cast<double>(value));
}

void CUINumberLabel::SetSecondUnsigned(uint32_t value)
{
    StoreSecond(static_cast<double>(value));
}

void CUINumberLabel::SetPairMode(bool on)
{
    m_nPairDisplay = on ? 1 : 0;
    Refresh();
}

void CUINumberLabel::AddFormatFlags(uint16_t flags)
{
    m_uFormatFlags = static_cast<uint16_t>(m_uFormatFlags | flags);
    Refresh();
}

void CUINumberLabel::SetColours(CColor32 first, CColor32 second, CColor32 text)
{
    m_FirstColour = first;
    m_SecondColour = second;
    m_ControlColour = text;
    m_uColourOptions |= UI_NUMBER_SEPARATE_COLOURS;
}

void CUINumberLabel::SetSecondColour(CColor32 colour)
{
    m_SecondColour = colour;
    m_uColourOptions |= UI_NUMBER_SEPARATE_COLOURS;
}

// Switching on overwrites both number colours with the text colour, so individual colours have to
// be set after this call. Switching off leaves them stored but unused.
void CUINumberLabel::SetSeparateColours(bool on)
{
    if (on) {
        m_FirstColour = m_ControlColour;
        m_SecondColour = m_ControlColour;
        m_uColourOptions |= UI_NUMBER_SEPARATE_COLOURS;
    } else {
        m_uColourOptions &= ~UI_NUMBER_SEPARATE_COLOURS;
    }
}

void CUINumberLabel::GetValue(S_TASK_MESSAGE& msg)
{
    msg.anParam[0] = static_cast<TaskPayloadWord>(static_cast<int32_t>(m_fValue));
}

int CUINumberLabel::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == UI_PART_SET_NUMBER) {
        SetValue(static_cast<int32_t>(msg.anParam[0]));
        return 1;
    }
    return CUILabel::HandleMessage(msg);
}

void CUINumberLabel::Draw()
{
    // A password label takes the plain path because the runs below are cut from the real text, not
    // from the stars.
    if (!(m_uColourOptions & UI_NUMBER_SEPARATE_COLOURS) || m_nPairDisplay == 0 ||
        (m_uControlState & UI_LABEL_PASSWORD)) {
        CUILabel::Draw();
        return;
    }
    if (!DrawBackground())
        return;
    const wchar_t* text = GetText();
    const int length = static_cast<int>(std::wcslen(text));
    CUIPoint pen = GetTextOffset(MeasureText(text));
    // Three runs side by side: first number, middle part, second number.
    const int anCounts[3] = {m_nFirstLength, m_nMiddleLength, m_nSecondLength};
    const CColor32 aColours[3] = {m_FirstColour, m_ControlColour, m_SecondColour};
    int start = 0;
    for (int i = 0; i < 3 && start < length; ++i) {
        int count = anCounts[i];
        // The counts are limited to the characters that remain, so DrawText and MeasureText never
        // read past the end of the text.
        if (count < 0)
            count = 0;
        if (count > length - start)
            count = length - start;
        if (count == 0)
            continue;
        DrawText(text + start, count, aColours[i], pen, m_fTextSize, m_nFontStyle);
        // The next run starts where this one ends, measured with the same size and style.
        pen = CUIPoint(pen.x + MeasureText(text + start, count), pen.y, pen.unit);
        start += count;
    }
}
