/*
 * Shows one entry as a title with its parts stacked below in a scroll panel. Build has to run
 * before SetPart, since parts are added to the content pane; Fill then empties everything and lets
 * each part take the entry in index order.
 */
#include "Client/UI/Windows/EntryTracker/EntryDetailPanel.h"

#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Windows/EntryTracker/EntryTrackerSource.h"

#include <new>

namespace {

// The details state of an entry whose details the server has sent.
constexpr int32_t kDetailsReceived = 2;

} // namespace

CEntryDetailPanel::CEntryDetailPanel(int32_t classCode, int32_t id) : CUIScrollPanel(classCode, id) {}

void CEntryDetailPanel::Build()
{
    Create();
    m_pTitle = new (std::nothrow) CUILabel();
    if (m_pTitle == nullptr)
        return;
    m_pTitle->SetSize(CUIPoint(GetSize().GetPixelX(), kTitleHeight));
    AddContent(m_pTitle);
    m_pTitle->Hide();
}

bool CEntryDetailPanel::SetPart(int index, CEntryDetailPart* part)
{
    if (index < 0 || index >= kParts || part == nullptr || GetContentPane() == nullptr)
        return false;
    m_apParts[index] = part;
    AddContent(part);
    part->Hide();
    return true;
}

void CEntryDetailPanel::Empty()
{
    if (m_pTitle != nullptr) {
        m_pTitle->SetText(L"");
        m_pTitle->Hide();
    }
    for (CEntryDetailPart* part : m_apParts)
        if (part != nullptr) {
            part->Empty();
            part->Hide();
        }
    SetContentHeight(0.0f);
}

void CEntryDetailPanel::Fill(const S_TRACKED_ENTRY& entry)
{
    Empty();
    // Until the details are there the panel stays as Empty left it, with no content height.
    if (entry.nDetailsState != kDetailsReceived)
        return;
    float y = 0.0f;
    if (m_pTitle != nullptr) {
        m_pTitle->SetText(entry.szName);
        m_pTitle->SetPosition(CUIPoint(0.0f, y));
        m_pTitle->Show();
        y += m_pTitle->GetSize().GetPixelY();
    }
    for (CEntryDetailPart* part : m_apParts) {
        if (part == nullptr)
            continue;
        // The part takes the entry before its height is read, because it sizes itself to what it
        // shows. With the 18 high title and a first part of 48, the second part starts at 66.
        part->TakeEntry(entry);
        part->SetPosition(CUIPoint(0.0f, y));
        part->Show();
        y += part->GetSize().GetPixelY();
    }
    SetContentHeight(y);
    Arrange();
}
