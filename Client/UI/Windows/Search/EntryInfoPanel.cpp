/*
 * Copies text columns 0 and 1 of one table row, found by its key, into the two attached controls,
 * and remembers the key of the last row shown.
 */
#include "Client/UI/Windows/Search/EntryInfoPanel.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextView.h"

#include <string>

void CEntryInfoPanel::Attach(CUILabel* label, CUITextView* view)
{
    m_pLabel = label;
    m_pView = view;
}

void CEntryInfoPanel::ShowEntry(const CDataTableRegistry& tables, int32_t key)
{
    if (key == 0)
        return;
    const CDataTable* table = tables.GetTable(kEntryInfoTableId);
    // The search reads as many keys as the table has key columns: only a one-key table fits.
    if (table == nullptr || table->GetKeyColumnCount() != 1)
        return;
    const CTableRowRef row = table->FindRow(&key);
    if (!row.IsValid() || key == m_nKey)
        return;
    // Attach must come before the first ShowEntry: once a key is recorded, showing it again
    // returns early and fills no newly attached control.
    m_nKey = key;
    const std::wstring name = row.GetText(0);
    const std::wstring description = row.GetText(1);
    if (m_pLabel != nullptr)
        m_pLabel->SetText(name.c_str());
    if (m_pView != nullptr)
        m_pView->SetText(description.c_str());
}
