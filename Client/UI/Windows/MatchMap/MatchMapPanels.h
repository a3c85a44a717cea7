#pragma once
// The panels of the category-30 map window that its controller fills: the markers on the map
// image (image buttons that remember their entry), the marker panel that counts, sorts and selects
// them, the text list panels of the information page and its panel of three stacked sections.
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/UIWindow.h"

#include <cstdint>
#include <string>
#include <vector>

class CMatchMarker : public CUIImageButton {
public:
    void SetEntryId(int32_t id) { m_nEntryId = id; }
    int32_t GetEntryId() const { return m_nEntryId; }
    // Selected state and a selection frame drawn with one UI image.
    void Select(int imageId, const CUIPoint& size, const CUIPoint& offset);
    void Deselect();
    // Selected state without touching the frame.
    void MarkSelected()
    {
        SetSelected(true);
        m_nMarkerSelected = 1;
    }
    bool IsMarkerSelected() const { return m_nMarkerSelected != 0; }
    int GetSelectionImage() const { return m_nSelectionImage; }
    const CUIPoint& GetSelectionSize() const { return m_SelectionSize; }

private:
    int32_t m_nEntryId = 0;
    int m_nSelectionImage = -1;
    CUIPoint m_SelectionSize;
    int32_t m_nMarkerSelected = 0;
};

class CMatchMarkerPanel : public CUIWindow {
public:
    // Markers of indexes 0-20 are the ones the controller's bindings address.
    static constexpr int kMarkers = 21;

    CMatchMarkerPanel();

    // The panel's markers in index order (the window adds them).
    void AddMarker(CMatchMarker* marker);
    CMatchMarker* GetMarker(int index) const;
    int GetMarkerSlots() const { return static_cast<int>(m_Markers.size()); }
    void SetMarkerCount(int32_t count) { m_nMarkerCount = count; }
    int32_t GetMarkerCount() const { return m_nMarkerCount; }
    int32_t GetSelectedIndex() const { return m_nSelectedIndex; }

    // Sorts markers 0..min(count - 1, 20) by x * 1000 + y of their positions (neighbours swapped
    // while out of order), then selects those among them that remember `entryId`.
    void SortAndSelect(int32_t entryId);
    void ReselectSelected();
    void ClearSelected();
    // Selected index = the last marker whose selected state is set (-1 for none).
    void UpdateSelectedIndex();

private:
    int SortedRange() const;

    std::vector<CMatchMarker*> m_Markers;
    int32_t m_nMarkerCount = 0;
    int32_t m_nSelectedIndex = -1;
};

class CMatchTextListPanel : public CUIWindow {
public:
    CMatchTextListPanel();

    // Emptied; with `shrink` also sized to zero.
    void Empty(bool shrink);
    void Append(const wchar_t* text);
    // What the list shows when it has no text: the panel is hidden.
    void ShowEmptyList();
    const std::vector<std::wstring>& GetTexts() const { return m_Texts; }

private:
    std::vector<std::wstring> m_Texts;
};

class CMatchSectionPanel : public CUIWindow {
public:
    static constexpr int kSections = 3;

    CMatchSectionPanel();

    void SetSection(int index, CUIElement* section);
    // Sections 0, 1 and 2 top to bottom, each at the sum of the heights above it; the scroll
    // height becomes the total.
    void Stack();
    float GetScrollHeight() const { return m_fScrollHeight; }

private:
    CUIElement* m_apSections[kSections] = {};
    float m_fScrollHeight = 0.0f;
};
