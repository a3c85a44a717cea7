#pragma once
// A HUD tracker of the entry tracker (type code 54): the title of the entry a tracker slot shows.
#include "Client/UI/UIControl.h"

class CUILabel;

class CEntryTrackerPanel : public CUIControl {
public:
    static constexpr int32_t kTypeCode = 54;

    CEntryTrackerPanel();

    void SetEntry(int32_t entryId, const wchar_t* title);
    int32_t GetEntryId() const { return m_nEntryId; }
    const wchar_t* GetTitle() const;

private:
    int32_t m_nEntryId = 0;
    CUILabel* m_pTitle = nullptr;
};
