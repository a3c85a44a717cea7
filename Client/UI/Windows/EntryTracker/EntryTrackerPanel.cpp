/*
 * Holds one entry id and a title label whose nothrow allocation may fail, which is why both title
 * methods test the pointer first; a null title is stored as empty text.
 */
#include "Client/UI/Windows/EntryTracker/EntryTrackerPanel.h"

#include "Client/UI/Controls/UILabel.h"

#include <new>

CEntryTrackerPanel::CEntryTrackerPanel()
{
    SetTypeCode(kTypeCode);
    m_pTitle = new (std::nothrow) CUILabel();
    if (m_pTitle != nullptr) {
        AddChild(m_pTitle);
        m_pTitle->SetSize(CUIPoint(200.0f, 16.0f));
        m_pTitle->Show();
    }
}

void CEntryTrackerPanel::SetEntry(int32_t entryId, const wchar_t* title)
{
    m_nEntryId = entryId;
    if (m_pTitle != nullptr)
        m_pTitle->SetText(title != nullptr ? title : L"");
}

const wchar_t* CEntryTrackerPanel::GetTitle() const
{
    return m_pTitle != nullptr ? m_pTitle->GetText() : L"";
}
