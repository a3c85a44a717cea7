// CActorKind16: an effect emitter the server places. Its effects run while its details are
// loaded and stop when it leaves the view or the world.
#include "Client/Actor/ActorClasses.h"

#include "Client/Actor/ActorClassRow.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Net/Messages/Category33.h"

namespace {

constexpr uint32_t kEmitterTable = 0xCCCDE191u;
constexpr int32_t kEmitterValue = 6;

} // namespace

CActorKind16::CActorKind16(int32_t id) : CActor(16, id)
{
    m_Tracker.SetMask(1, 0x20000);
}

// Needs status 1 and field 17; otherwise position and effect row stay as they were.
void CActorKind16::ApplyObjectDetails(const S_RES_33_19& reply, int32_t& changed)
{
    CActor::ApplyObjectDetails(reply, changed);
    if (reply.status != 1 || !reply.Has(17))
        return;
    // The coordinates are unsigned thousandths: 0xFFFFFFFF is far out, not just below zero.
    m_vPosition = {static_cast<float>(static_cast<double>(static_cast<uint32_t>(reply.w1)) * 0.001),
                   static_cast<float>(static_cast<double>(static_cast<uint32_t>(reply.w2)) * 0.001),
                   static_cast<float>(static_cast<double>(static_cast<uint32_t>(reply.w3)) * 0.001), 1.0f};
    // Stored before StartEffect, which looks its table row up by this value, and kept even while
    // details are not loaded.
    m_nEffectRow = reply.w4;
    if (AreDetailsLoaded())
        StartEffect(static_cast<uint32_t>(reply.w5));
}

// Sends two messages, built from columns 12 and 13 of the effect row; a row that is not found
// sends none. The value goes into the first as a float and into the second as an integer. Each
// message is sent only if its builder succeeds.
void CActorKind16::StartEffect(uint32_t value)
{
    const CTableRowRef row = FindRegisteredRow(kEmitterTable, m_nEffectRow);
    if (!row.IsValid())
        return;
    S_TASK_MESSAGE msg;
    if (MakeEffectCommand32(GetId(), m_nEffectRow, row.GetInt(12), 1, kEmitterValue, static_cast<float>(value), msg))
        SendTaskMessage(msg);
    if (MakeEffectCommand63(GetId(), row.GetInt(13), static_cast<int32_t>(value), msg))
        SendTaskMessage(msg);
}

// Mirrors StartEffect through the same two columns: the first command is repeated with 0 in place
// of 1, the second has its own counterpart, command 64.
void CActorKind16::StopEffect()
{
    const CTableRowRef row = FindRegisteredRow(kEmitterTable, m_nEffectRow);
    if (!row.IsValid())
        return;
    S_TASK_MESSAGE msg;
    if (MakeEffectCommand32(GetId(), m_nEffectRow, row.GetInt(12), 0, kEmitterValue, 0.0f, msg))
        SendTaskMessage(msg);
    if (MakeEffectCommand64(GetId(), row.GetInt(13), msg))
        SendTaskMessage(msg);
}

void CActorKind16::RemoveFromView(int32_t& done)
{
    CActor::RemoveFromView(done);
    StopEffect();
}

// StopEffect still reads the id and effect row after the base call, so the object must outlive
// that call; deletion is left to whoever reads deleteIt.
void CActorKind16::Leave(int32_t& deleteIt)
{
    CActor::Leave(deleteIt);
    StopEffect();
}
