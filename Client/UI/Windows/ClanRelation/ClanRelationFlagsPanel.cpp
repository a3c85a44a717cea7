/*
 * Stacks three check boxes down a small panel and, when asked, reads them afresh into one sum of
 * flags.
 */
#include "Client/UI/Windows/ClanRelation/ClanRelationFlagsPanel.h"

#include "Client/UI/Controls/UICheckBox.h"

#include <new>

void CClanRelationFlagsPanel::Build()
{
    SetSize(CUIPoint(120.0f, 66.0f));
    for (int n = 0; n < kBoxes; ++n) {
        auto* box = new (std::nothrow) CUICheckBox();
        if (box == nullptr)
            continue;
        AddChild(box);
        box->SetPosition(CUIPoint(6.0f, 6.0f + 20.0f * static_cast<float>(n)));
        box->SetSize(CUIPoint(16.0f, 16.0f));
        box->Show();
        m_apBoxes[n] = box;
    }
}

int32_t CClanRelationFlagsPanel::GetFlags() const
{
    int32_t flags = 0;
    // A box that could not be created counts as unchecked. Boxes 0 and 2 checked give 4 + 16 = 20.
    for (int n = 0; n < kBoxes; ++n)
        if (m_apBoxes[n] != nullptr && m_apBoxes[n]->IsChecked())
            flags += 4 << n;
    return flags;
}
