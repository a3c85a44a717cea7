/*
 * Runs one floating tooltip made of three child windows: the item pointed at, a worn item to
 * compare it with, and a skill item. ShowTooltip() hides the old tooltip, copies the caller's
 * record, picks windows by category and equipment type, lets them build their bodies and sizes the
 * panel from their frames. The copy outlives the call, so RefreshComparison() can later rebuild
 * the compared side against it. Create() has to run before anything is shown.
 */
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"

#include "Client/Data/UserOptions.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"

#include <algorithm>
#include <new>

namespace {

// Undoes the lift and growth that an earlier comparison left on a frame. A body that returns early
// then leaves a frame of size zero.
void PlaceFrame(CUIElement* frame)
{
    frame->SetPosition(CUIPoint(0.0f, 0.0f));
    frame->SetSize(CUIPoint(0.0f, 0.0f));
}

float Width(CUIElement* e) { return e->GetSize().GetPixelX(); }
float Height(CUIElement* e) { return e->GetSize().GetPixelY(); }

} // namespace

CTooltipPopup::CTooltipPopup() = default;

CTooltipPopup::~CTooltipPopup() = default;

int CTooltipPopup::GetMode()
{
    return g_UserOptions.OptionBytes[kTooltipModeOption];
}

int CTooltipPopup::Create(float fontSize)
{
    ITooltipSources& sources = GetTooltipSources();
    m_pItemA = sources.CreateItemWindow(fontSize, kTitleText, kWindowA);
    if (m_pItemA != nullptr) {
        m_pItemA->GetWindow()->SetPosition(CUIPoint(0.0f, 0.0f));
        m_pItemA->GetWindow()->Show();
        AddChild(m_pItemA->GetWindow());
    }
    m_pItemB = sources.CreateItemWindow(fontSize, kCompareTitleText, kWindowB);
    if (m_pItemB != nullptr) {
        m_pItemB->GetWindow()->SetPosition(CUIPoint(0.0f, 0.0f));
        m_pItemB->GetWindow()->Hide();
        AddChild(m_pItemB->GetWindow());
    }
    m_pSkill = sources.CreateSkillWindow(fontSize, kTitleText, kSkillWindow);
    if (m_pSkill != nullptr) {
        m_pSkill->GetWindow()->SetPosition(CUIPoint(0.0f, 0.0f));
        m_pSkill->GetWindow()->Show();
        AddChild(m_pSkill->GetWindow());
    }
    m_pCopy = sources.CreateRecord(0);
    return m_pCopy ? 1 : 0;
}

void CTooltipPopup::OnDestroy()
{
    // The records and window pointers are cleared before the base class call, so no member still
    // points to a window after it.
    m_pIdBuilt.reset();
    m_pCopy.reset();
    // The windows go with the children.
    m_pItemA = m_pItemB = nullptr;
    m_pSkill = nullptr;
    CUIPanel::OnDestroy();
}

void CTooltipPopup::Hide()
{
    // ShowTooltip() and ShowNameTooltip() set a new size before they show the panel again.
    SetSize(CUIPoint(0.0f, 0.0f));
    CUIElement::Hide();
}

// One record serves all base lookups, so a second call changes the item behind a pointer taken
// after the first. False means that no record could be made.
bool CTooltipPopup::RefillIdBuilt(uint32_t itemId)
{
    if (m_pIdBuilt) {
        m_pIdBuilt->Load(itemId);
        return true;
    }
    m_pIdBuilt = GetTooltipSources().CreateRecord(itemId);
    return m_pIdBuilt != nullptr;
}

// B's height is read from its frame, so both callers rebuild B's body just before. A is not
// rebuilt on a refresh and starts from naturalHeightA: with 100 and a lift of 15 + 5 = 20 it
// becomes 120 each time, not 140 on the second. If B reaches 110, both frames end at 120.
float CTooltipPopup::ShowTitlesAndEqualise(float naturalHeightA)
{
    CUIElement* frameA = m_pItemA->GetFrame();
    CUIElement* frameB = m_pItemB->GetFrame();
    m_pItemA->GetTitleLabel()->Show();
    m_pItemB->GetTitleLabel()->Show();
    // The title sits above its window's origin; the frame grows upwards to hold it.
    const float liftB = m_pItemB->FitTitleLabel() + kTitleGap;
    frameB->SetSize(CUIPoint(Width(frameB), Height(frameB) + liftB));
    frameB->SetPosition(CUIPoint(0.0f, -liftB));
    const float liftA = m_pItemA->FitTitleLabel() + kTitleGap;
    frameA->SetSize(CUIPoint(Width(frameA), naturalHeightA + liftA));
    frameA->SetPosition(CUIPoint(0.0f, -liftA));
    const float height = std::max(Height(frameA), Height(frameB));
    frameA->SetSize(CUIPoint(Width(frameA), height));
    frameB->SetSize(CUIPoint(Width(frameB), height));
    return height;
}

int CTooltipPopup::ShowTooltip(int kind, uint32_t id, const ITooltipItemRecord* record, int compare)
{
    // Hidden first, so that a return of 0 further down leaves no old tooltip on screen.
    if (!IsOwnHidden())
        Hide();
    const int mode = GetMode();
    if (mode == 0)
        return 0;
    m_nKind = kind;
    m_uId = id;
    // Until a comparison is set up below, RefreshComparison() matches no slot.
    m_nComparedSlot = -1;
    if (record != nullptr && m_pCopy)
        m_pCopy->CopyFrom(*record);

    // Without a copy record the caller's record is read directly, during this call only. A null
    // record gives null here, which ends the call unless the kind is 8.
    const ITooltipItemRecord* shown = record != nullptr && m_pCopy ? m_pCopy.get() : record;
    if (kind == kKindItemId) {
        if (!RefillIdBuilt(id))
            return 0;
        // The id-built record is refilled below for the base records; window A keeps its own
        // copy so that it is still the item shown when window B is built and refreshed.
        if (m_pCopy) {
            m_pCopy->CopyFrom(*m_pIdBuilt);
            shown = m_pCopy.get();
        } else {
            shown = m_pIdBuilt.get();
        }
    }
    if (shown == nullptr)
        return 0;

    ITooltipSources& sources = GetTooltipSources();
    CUIPoint size(0.0f, 0.0f);
    if (shown->GetCategory() == kSkillCategory) {
        if (m_pItemA != nullptr)
            m_pItemA->GetWindow()->Hide();
        if (m_pItemB != nullptr)
            m_pItemB->GetWindow()->Hide();
        // Tested before the body is built, because CSkillTooltipWindow's detailed body leaves the
        // frame at size zero for a skill it cannot find.
        if (!sources.HasSkill(shown->GetSkillId()) || m_pSkill == nullptr)
            return 0;
        CUIElement* frame = m_pSkill->GetFrame();
        PlaceFrame(frame);
        m_pSkill->BuildBody(*shown);
        m_pSkill->GetTitleLabel()->Hide();
        m_pSkill->GetWindow()->Show();
        size = CUIPoint(Width(frame) + kWindowGap, Height(frame));
    } else if (m_pItemA != nullptr && m_pItemB != nullptr && m_pSkill != nullptr) {
        CUIElement* frameA = m_pItemA->GetFrame();
        CUIElement* frameB = m_pItemB->GetFrame();
        PlaceFrame(frameA);
        PlaceFrame(frameB);
        m_pItemB->GetWindow()->Hide();
        m_pSkill->GetWindow()->Hide();
        m_pItemA->GetWindow()->Show();
        const int32_t type = shown->GetEquipmentType();
        if (type == 0) {
            m_pItemA->BuildBody(*shown);
            m_pItemA->GetTitleLabel()->Hide();
            size = frameA->GetSize();
        } else {
            const ITooltipItemRecord* worn = nullptr;
            bool useB = false;
            if (compare != 0 && type >= 1 && type <= 9) {
                // Types 1 to 9 map to slots 0 to 8, so type 3 compares with slot 2. The slot is
                // kept even when nothing is worn there, which lets RefreshComparison() bring up
                // window B later.
                m_nComparedSlot = type - 1;
                int32_t state = 0;
                worn = sources.GetWornItem(m_nComparedSlot, &state);
                // Window B needs a worn item whose state is 1 and a mode other than name only.
                // Window A's body receives worn either way.
                useB = worn != nullptr && state == 1 && mode != 1;
            }
            const ITooltipItemRecord* base = RefillIdBuilt(shown->GetItemId()) ? m_pIdBuilt.get() : nullptr;
            // Has to be done before the next RefillIdBuilt(), which loads the worn item into the
            // very record that base points to.
            m_pItemA->BuildEquipmentBody(*shown, worn, base);
            m_pItemA->GetTitleLabel()->Hide();
            // Taken before the title adds its lift, so that a later refresh starts from the same
            // height.
            m_fNaturalHeightA = Height(frameA);
            float widthB = 0.0f;
            float height = Height(frameA);
            if (useB) {
                const ITooltipItemRecord* wornBase = RefillIdBuilt(worn->GetItemId()) ? m_pIdBuilt.get() : nullptr;
                m_pItemB->BuildEquipmentBody(*worn, shown, wornBase);
                m_pItemB->GetWindow()->SetPosition(CUIPoint(Width(frameA) + kWindowGap, 0.0f));
                m_pItemB->GetWindow()->Show();
                height = ShowTitlesAndEqualise(m_fNaturalHeightA);
                widthB = Width(frameB);
            }
            frameA->SetSize(CUIPoint(Width(frameA), height));
            if (useB)
                frameB->SetSize(CUIPoint(Width(frameB), height));
            // With both frames 286 wide this is 286 + 286 + 3 = 575; without window B, widthB is 0
            // and the width is 289.
            size = CUIPoint(Width(frameA) + widthB + kWindowGap, height);
        }
    }
    SetSize(size);
    Show();
    return 1;
}

int CTooltipPopup::ShowNameTooltip(int kind, int id, const ITooltipItemRecord* record)
{
    if (!IsOwnHidden())
        Hide();
    if (GetMode() == 0)
        return 0;
    m_nKind = kind;
    m_uId = static_cast<uint32_t>(id);
    m_nComparedSlot = -1;
    if (m_pItemA != nullptr)
        PlaceFrame(m_pItemA->GetFrame());
    if (m_pItemB != nullptr) {
        PlaceFrame(m_pItemB->GetFrame());
        m_pItemB->GetWindow()->Hide();
    }
    if (m_pSkill != nullptr) {
        PlaceFrame(m_pSkill->GetFrame());
        m_pSkill->GetWindow()->Hide();
    }
    if (m_pItemA == nullptr)
        return 0;
    if (record != nullptr && m_pCopy) {
        m_pCopy->CopyFrom(*record);
        m_pItemA->GetTitleLabel()->Hide();
        m_pItemA->BuildNameOnly(*m_pCopy);
    }
    // A skill tooltip shown before hides window A; without this the name would stay invisible.
    m_pItemA->GetWindow()->Show();
    // Read only now, because the frame was reset to zero above and the name body is built in
    // between.
    SetSize(m_pItemA->GetFrame()->GetSize());
    Show();
    return 1;
}

void CTooltipPopup::RefreshComparison(uint32_t slot, const ITooltipItemRecord* newItem)
{
    // The range test also turns away a slot of 0xFFFFFFFF, which the cast would make -1, the value
    // that stands for no comparison.
    if (slot >= kEquipmentSlots || static_cast<int32_t>(slot) != m_nComparedSlot || !m_pCopy || m_pItemA == nullptr ||
        m_pItemB == nullptr || newItem == nullptr)
        return;
    if (!m_pIdBuilt) {
        m_pIdBuilt = GetTooltipSources().CreateRecord(newItem->GetItemId());
        return;
    }
    m_pIdBuilt->Load(newItem->GetItemId());
    // m_pCopy still holds the item shown in window A, so the caller has to pass only the new worn
    // item.
    m_pItemB->BuildEquipmentBody(*newItem, m_pCopy.get(), m_pIdBuilt.get());
    CUIElement* frameA = m_pItemA->GetFrame();
    m_pItemB->GetWindow()->SetPosition(CUIPoint(Width(frameA) + kWindowGap, 0.0f));
    m_pItemB->GetWindow()->Show();
    const float height = ShowTitlesAndEqualise(m_fNaturalHeightA);
    SetSize(CUIPoint(Width(frameA) + Width(m_pItemB->GetFrame()) + kWindowGap, height));
    Layout();
}

CTooltipPopup* CTooltipPopup::Find()
{
    // The cast gives null both for a missing popup and for one of another type, so callers need a
    // single test.
    return dynamic_cast<CTooltipPopup*>(g_UIPopupHost.GetPopup(kPopupKind));
}

int CTooltipPopup::ShowItemTooltip(int kind, uint32_t id, const ITooltipItemRecord* record)
{
    CTooltipPopup* popup = Find();
    if (popup == nullptr)
        return 0;
    return popup->ShowTooltip(kind, id, record, g_UserOptions.OptionBytes[kTooltipCompareOption]);
}
