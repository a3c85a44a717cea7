/*
 * Hands out control ids from a shared bitmap and takes them back when a control ends. The
 * constructor picks the lowest free id through TakeId and marks it; OnDestroy or the destructor,
 * whichever runs first, frees it. Finding and marking are separate steps without a lock, so
 * controls have to be created on one thread.
 */
#include "Client/UI/UIControl.h"

#include <cstring>

namespace {
// One bit per control id; a set bit means the id is in use.
uint32_t s_auIdMap[CUIControl::kIdWords];

// Turns an id into its word and mask: 0x12022 is bit 33, so word 1 and mask 2. The outputs are
// written only when the result is true.
bool BitOf(uint32_t id, int* pWord, uint32_t* pMask)
{
    if (id < CUIControl::kFirstId || id >= CUIControl::kFirstId + static_cast<uint32_t>(CUIControl::kIdBits))
        return false;
    const uint32_t k = id - CUIControl::kFirstId;
    *pWord = static_cast<int>(k / 32);
    *pMask = 1u << (k % 32);
    return true;
}

// This range begins one below kFirstId: 0x12000 passes here yet has no bit, which is why
// MarkIdUsed makes both tests.
bool IsCarriedId(uint32_t id)
{
    return id >= CUIControl::kIdRangeFirst && id <= CUIControl::kIdRangeLast;
}
} // namespace

void CUIControl::ResetIdMap()
{
    std::memset(s_auIdMap, 0, sizeof(s_auIdMap));
}

uint32_t CUIControl::AllocateId()
{
    for (int w = 0; w < kIdWords; ++w) {
        const uint32_t word = s_auIdMap[w];
        if (word == 0xFFFFFFFFu)
            continue;
        int b = 0;
        // Ends by bit 31 at the latest, because a full word was skipped above. With word 0 at 0x7
        // the first clear bit is 3 and the id 0x12004.
        while (word & (1u << b))
            ++b;
        return kFirstId + 32u * static_cast<uint32_t>(w) + static_cast<uint32_t>(b);
    }
    return 0;
}

bool CUIControl::IsIdInUse(uint32_t id)
{
    int w;
    uint32_t mask;
    return BitOf(id, &w, &mask) && (s_auIdMap[w] & mask) != 0;
}

void CUIControl::MarkIdUsed(uint32_t id)
{
    int w;
    uint32_t mask;
    // The last bit stands for 0x19D00, which no control carries: it is never set.
    if (IsCarriedId(id) && BitOf(id, &w, &mask))
        s_auIdMap[w] |= mask;
}

void CUIControl::FreeId(uint32_t id)
{
    int w;
    uint32_t mask;
    if (BitOf(id, &w, &mask))
        s_auIdMap[w] &= ~mask;
}

int32_t CUIControl::TakeId()
{
    const uint32_t id = AllocateId();
    return IsCarriedId(id) ? static_cast<int32_t>(id) : 0;
}

CUIControl::CUIControl()
    : CUIElement(kTaskClassControl, TakeId()), m_ControlColour(255, 255, 255, 255), m_uControlState(0)
{
    // With id 0 there is no bit to own, so m_bHoldsId stays false and nothing is freed later.
    if (m_nId != 0) {
        MarkIdUsed(static_cast<uint32_t>(m_nId));
        m_bHoldsId = true;
    }
}

CUIControl::~CUIControl()
{
    // A control deleted without going through Destroy gives its id back as well.
    ReleaseOwnId();
}

void CUIControl::ReleaseOwnId()
{
    // The flag makes the release happen once. After OnDestroy a new control may already hold the
    // same id, and a second free from the destructor would clear that control's bit.
    if (m_bHoldsId) {
        FreeId(static_cast<uint32_t>(m_nId));
        m_bHoldsId = false;
    }
}

void CUIControl::OnDestroy()
{
    ReleaseOwnId();
    CUIElement::OnDestroy();
}

int CUIControl::HandleMessage(const S_TASK_MESSAGE& msg)
{
    return CUIElement::HandleMessage(msg);
}

int CUIControl::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    // Without a parent the event falls through to the element's own handling.
    if (m_uStyle & UI_STYLE_PARENT_MOUSE) {
        if (CUIElement* pParent = GetParent())
            return pParent->OnMouse(ev, local, nFlag);
    }
    return CUIElement::OnMouse(ev, local, nFlag);
}

void CUIControl::SetChecked(bool checked)
{
    // The bit changes before the notification, so a handler that reads IsChecked sees the new
    // state. The notification is fired even when the state was already the same.
    SetControlStateBits(UI_CONTROL_CHECKED, checked);
    FireNotify(checked ? 7 : 8);
}
