/*
 * Keeps the state and size of one area and tells the effect-command task when it opens and closes.
 * Open reads m_nAreaKey through LookUpAreaKind, so the key has to be in place before the call.
 * Open and Stop both send the same command: Open fills its words with the size, the values and the
 * kind, Stop passes none of them.
 */
#include "Client/GameState/Category30Session.h"

#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Data/DataTableRegistry.h"

#include <cstring>

namespace {

constexpr int32_t kAreaCommand = 49;

} // namespace

void CCategory30Session::Reset()
{
    // Stop sends a message, so it runs just for an open area; resetting a closed one sends
    // nothing.
    if (m_nState == 1)
        Stop();
    m_nState = 0;
    m_nMode = 2;
    m_nAreaKey = 0;
    m_fWidth = 0.0f;
    m_fDepth = 0.0f;
    m_nSubjectId = 0;
}

int32_t CCategory30Session::LookUpAreaKind() const
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kAreaTable);
    if (!table || table->GetKeyColumnCount() != 1)
        return 0;
    const int32_t key = m_nAreaKey;
    const CTableRowRef row = table->FindRow(&key);
    return row.IsValid() ? row.GetInt(kAreaKindColumn) : 0;
}

void CCategory30Session::Open(uint16_t width, uint16_t depth, int16_t value3, int16_t value4)
{
    // A received width of 100 is kept as about 104.
    m_fWidth = static_cast<float>(width) * kSizeScale;
    m_fDepth = static_cast<float>(depth) * kSizeScale;
    m_nState = 1;
    m_nAreaKind = LookUpAreaKind();
    // The receiver reads both pairs while the message is delivered, so they may live here.
    const float size[2] = {m_fWidth, m_fDepth};
    const float values[2] = {static_cast<float>(value3), static_cast<float>(value4)};
    S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, kAreaCommand, 1, reinterpret_cast<TaskPayloadWord>(size),
                       reinterpret_cast<TaskPayloadWord>(values), static_cast<TaskPayloadWord>(m_nAreaKind));
    SendTaskMessage(msg);
}

void CCategory30Session::Stop()
{
    m_nState = 0;
    S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, kAreaCommand);
    SendTaskMessage(msg);
}

void CCategory30Session::Close()
{
    m_nState = 2;
    Stop();
}
