/*
 * Keeps text in a vector sized once to the capacity plus a terminator, and edits it in place by
 * shifting the tail. Insertions go through Insert and removals through DeleteRange, and both leave
 * the caret where the edit ended. A removal that finds a live selection takes the selection
 * instead of the single character. Positions are clamped to the text, so callers may pass ones
 * outside it. Without storage the edits do nothing.
 */
#include "Client/UI/Controls/UIEditBuffer.h"

#include <algorithm>

void CUIEditBuffer::Init()
{
    // An empty vector is the mark of a buffer without storage, which the other methods test before
    // touching an element.
    m_Text.clear();
    m_nCapacity = 0;
    m_nLength = 0;
    m_nCaret = 0;
    m_nAnchor = -1;
    m_nSelecting = 0;
}

void CUIEditBuffer::Allocate(int32_t n)
{
    Init();
    if (n >= 1) {
        m_Text.assign(static_cast<size_t>(n) + 1, L'\0');
        m_nCapacity = n;
    }
}

void CUIEditBuffer::Free()
{
    Init();
}

int32_t CUIEditBuffer::Clamp(int32_t position) const
{
    return std::clamp(position, 0, m_nLength);
}

int32_t CUIEditBuffer::SetText(const wchar_t* text)
{
    // Zeroes the whole storage, so no old character stays behind the new text; Clear writes only
    // the terminator at the front.
    if (!m_Text.empty())
        std::fill(m_Text.begin(), m_Text.end(), L'\0');
    // The reset comes before Insert, which would otherwise delete the old selection and count the
    // old length against the capacity.
    m_nLength = 0;
    m_nCaret = 0;
    m_nAnchor = -1;
    m_nSelecting = 0;
    if (text != nullptr)
        Insert(0, text);
    m_nCaret = m_nLength;
    return m_nLength;
}

CUIEditBuffer& CUIEditBuffer::Assign(const wchar_t* text)
{
    SetText(text);
    return *this;
}

void CUIEditBuffer::Clear()
{
    m_nLength = 0;
    if (!m_Text.empty())
        m_Text[0] = L'\0';
    m_nCaret = 0;
    m_nAnchor = -1;
    m_nSelecting = 0;
}

int32_t CUIEditBuffer::DeleteSelection()
{
    // The start is taken first because DeleteRange moves the caret, and for an empty range it
    // returns the length rather than a position.
    const int32_t start = Clamp(std::min(m_nCaret, m_nAnchor));
    DeleteRange(m_nCaret, m_nAnchor);
    m_nCaret = start;
    m_nAnchor = -1;
    m_nSelecting = 0;
    return m_nCaret;
}

int32_t CUIEditBuffer::Insert(int32_t position, const wchar_t* text)
{
    if (m_Text.empty())
        return 0;
    if (m_nAnchor >= 0) {
        if (m_nSelecting != 0)
            position = DeleteSelection();
        m_nAnchor = -1;
        m_nSelecting = 0;
    }
    position = Clamp(position);
    int32_t inserted = 0;
    if (text != nullptr) {
        // Each character moves the tail up by one, and the loop ends at the capacity: "xyz" put at
        // 1 into "ab" with capacity 4 gives "axyb" and caret 3.
        for (const wchar_t* p = text; *p != L'\0' && m_nLength + 1 <= m_nCapacity; ++p) {
            const int32_t at = position + inserted;
            std::copy_backward(m_Text.begin() + at, m_Text.begin() + m_nLength, m_Text.begin() + m_nLength + 1);
            m_Text[static_cast<size_t>(at)] = *p;
            ++m_nLength;
            ++inserted;
        }
    }
    m_Text[static_cast<size_t>(m_nLength)] = L'\0';
    m_nCaret = position + inserted;
    return m_nCaret;
}

int32_t CUIEditBuffer::DeleteRange(int32_t a, int32_t b)
{
    const int32_t start = Clamp(std::min(a, b));
    const int32_t end = Clamp(std::max(a, b));
    if (m_Text.empty() || end <= start)
        return m_nLength;
    // The copied tail includes the terminator: removing [1, 3) from "hello" moves "lo" and its
    // terminator to 1, giving "hlo" with length 3.
    std::copy(m_Text.begin() + end, m_Text.begin() + m_nLength + 1, m_Text.begin() + start);
    m_nLength -= end - start;
    m_nCaret = start;
    return start;
}

int32_t CUIEditBuffer::Backspace(int32_t position)
{
    if (m_Text.empty() || m_nLength == 0)
        return 0;
    if (HasSelection())
        return DeleteSelection();
    position = Clamp(position);
    if (position == 0)
        return 0;
    DeleteRange(position - 1, position);
    return m_nCaret;
}

int32_t CUIEditBuffer::Delete(int32_t position)
{
    if (m_Text.empty() || m_nLength == 0)
        return 0;
    if (HasSelection())
        return DeleteSelection();
    position = Clamp(position);
    if (position == m_nLength)
        return position;
    DeleteRange(position, position + 1);
    return m_nCaret;
}

void CUIEditBuffer::CaretRight()
{
    // With the anchor ahead, the caret lands on it: caret 2 and anchor 5 give 4, then the common
    // step makes 5.
    if (HasSelection() && m_nAnchor - 1 >= m_nCaret)
        m_nCaret = m_nAnchor - 1;
    m_nCaret = std::min(m_nCaret + 1, m_nLength);
    m_nAnchor = -1;
    m_nSelecting = 0;
}

void CUIEditBuffer::CaretLeft()
{
    if (HasSelection() && m_nAnchor + 1 <= m_nCaret)
        m_nCaret = m_nAnchor + 1;
    m_nCaret = std::max(m_nCaret - 1, 0);
    m_nAnchor = -1;
    m_nSelecting = 0;
}

void CUIEditBuffer::SetCaret(int32_t position)
{
    m_nCaret = Clamp(position);
}

const wchar_t* CUIEditBuffer::Substring(int32_t position, int32_t count) const
{
    static wchar_t s_Shared[kSharedCapacity + 1];
    s_Shared[0] = L'\0';
    if (m_Text.empty() || position < 0 || position > m_nLength - 1 || count < 0)
        return s_Shared;
    const int32_t n = std::min({count, m_nLength - position, kSharedCapacity});
    std::copy(m_Text.begin() + position, m_Text.begin() + position + n, s_Shared);
    s_Shared[n] = L'\0';
    return s_Shared;
}

bool CUIEditBuffer::Equals(const CUIEditBuffer& other) const
{
    // A buffer without storage equals only another without storage, not one that holds an empty
    // text. Capacity, caret and selection play no part.
    if (m_Text.empty() || other.m_Text.empty())
        return m_Text.empty() && other.m_Text.empty();
    return m_nLength == other.m_nLength &&
           std::equal(m_Text.begin(), m_Text.begin() + m_nLength, other.m_Text.begin());
}
