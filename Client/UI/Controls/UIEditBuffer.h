#pragma once
// The text store of edit boxes and of the input method's composition: a fixed capacity of
// UTF-16 units, always terminated, with a caret and a selection that exists only while the
// anchor is set and the selecting flag is on (it spans from the caret to the anchor).
#include <cstdint>
#include <vector>

class CUIEditBuffer {
public:
    CUIEditBuffer() { Init(); }

    void Init();
    // Frees the storage; n >= 1 takes n + 1 zeroed units with capacity n.
    void Allocate(int32_t n);
    void Free();

    // Replaces the whole text (cut at the capacity), caret at the end, no selection.
    int32_t SetText(const wchar_t* text);
    CUIEditBuffer& Assign(const wchar_t* text);
    void Clear();

    // Inserts at the position (a live selection is replaced); returns the caret.
    int32_t Insert(int32_t position, const wchar_t* text);
    // Removes [min, max) of the two positions; the start, or the length when nothing went.
    int32_t DeleteRange(int32_t a, int32_t b);
    int32_t Backspace(int32_t position);
    int32_t Delete(int32_t position);
    void CaretRight();
    void CaretLeft();
    void SetCaret(int32_t position);
    void SetSelecting(bool bSelecting) { m_nSelecting = bSelecting ? 1 : 0; }
    void SetAnchor(int32_t anchor) { m_nAnchor = anchor; }

    // Up to `count` characters from the position in storage shared by every buffer, valid
    // until the next call; the empty text for a position outside the text or a negative count.
    const wchar_t* Substring(int32_t position, int32_t count) const;
    bool Equals(const CUIEditBuffer& other) const;

    bool HasSelection() const { return m_nAnchor >= 0 && m_nSelecting != 0; }
    bool HasStorage() const { return !m_Text.empty(); }
    const wchar_t* GetText() const { return m_Text.empty() ? L"" : m_Text.data(); }
    int32_t GetCapacity() const { return m_nCapacity; }
    int32_t GetLength() const { return m_nLength; }
    int32_t GetCaret() const { return m_nCaret; }
    int32_t GetAnchor() const { return m_nAnchor; }
    bool IsSelecting() const { return m_nSelecting != 0; }

    // The largest capacity Substring can copy whole.
    static constexpr int32_t kSharedCapacity = 1024;

private:
    int32_t Clamp(int32_t position) const;
    int32_t DeleteSelection();

    std::vector<wchar_t> m_Text;
    int32_t m_nCapacity = 0;
    int32_t m_nLength = 0;
    int32_t m_nCaret = 0;
    int32_t m_nAnchor = -1;
    int32_t m_nSelecting = 0;
};
