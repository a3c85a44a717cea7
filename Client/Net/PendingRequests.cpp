/*
 * Keeps what a sent request needs until its reply, one record per serial. The Add variants share
 * AddWithMessage, which replaces a record of the same serial; the two that take texts then fill in
 * payload words with the texts' addresses. Complete ends a request: it removes the record, writes
 * the result into its message and sends or posts it. Records own their texts, so removal by any
 * path frees them.
 */
#include "Client/Net/PendingRequests.h"

#include <new>

void S_PENDING_REQUEST::Deliver()
{
    if (msg.nClassCode == kTaskClassNone)
        return;
    // A record's own texts are freed as soon as it is completed: a message that carries their
    // addresses is sent at once, whatever the requester asked, so that it never arrives after
    // the free.
    const bool ownsTexts = pOwnedText || pOwnedLabel || pOwnedName;
    if (nSendNow || ownsTexts)
        SendTaskMessage(msg);
    else
        PostTaskMessage(msg);
}

uint16_t CPendingRequests::Add(uint16_t serial, uint32_t value)
{
    // The default message only fills the record; such an entry is there for the value that Find
    // gives the reply handler.
    return AddWithMessage(serial, value, S_TASK_MESSAGE(), 0);
}

uint16_t CPendingRequests::AddWithMessage(uint16_t serial, uint32_t value, const S_TASK_MESSAGE& msg, uint32_t sendNow)
{
    // The old record goes before the new one is made, so a failed allocation leaves the serial
    // with no record at all.
    Remove(serial);
    try {
        std::unique_ptr<S_PENDING_REQUEST> rec(new S_PENDING_REQUEST);
        rec->msg = msg;
        rec->nValue = value;
        rec->nSendNow = sendNow;
        rec->nSerial = serial;
        // The signed cast must match the one in Find, Complete and Remove: serial 40000 is stored
        // under key -25536 everywhere.
        m_Map[static_cast<int16_t>(serial)] = std::move(rec);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return serial;
}

uint16_t CPendingRequests::AddWithOwnedText(uint16_t serial, uint32_t value, const S_TASK_MESSAGE& msg,
                                            uint32_t sendNow, std::unique_ptr<wchar_t[]> text)
{
    // On failure the text is still owned by the parameter and is freed on return, so the caller
    // has nothing to clean up.
    if (AddWithMessage(serial, value, msg, sendNow) == 0)
        return 0;
    S_PENDING_REQUEST* rec = Find(serial);
    // Moving the unique_ptr below does not move the characters, so the address taken here stays
    // valid as long as the record holds the text.
    rec->msg.anParam[0] = reinterpret_cast<TaskPayloadWord>(text.get());
    rec->pOwnedText = std::move(text);
    return serial;
}

uint16_t CPendingRequests::AddWithOwnedTexts(uint16_t serial, uint32_t value, const S_TASK_MESSAGE& msg,
                                             uint32_t sendNow, std::unique_ptr<wchar_t[]> label,
                                             std::unique_ptr<wchar_t[]> name)
{
    if (AddWithMessage(serial, value, msg, sendNow) == 0)
        return 0;
    S_PENDING_REQUEST* rec = Find(serial);
    rec->msg.anParam[2] = reinterpret_cast<TaskPayloadWord>(label.get());
    rec->msg.anParam[3] = reinterpret_cast<TaskPayloadWord>(name.get());
    rec->pOwnedLabel = std::move(label);
    rec->pOwnedName = std::move(name);
    return serial;
}

S_PENDING_REQUEST* CPendingRequests::Find(uint16_t serial)
{
    auto it = m_Map.find(static_cast<int16_t>(serial));
    return it == m_Map.end() ? nullptr : it->second.get();
}

void CPendingRequests::Complete(uint16_t serial, int32_t result)
{
    auto it = m_Map.find(static_cast<int16_t>(serial));
    if (it == m_Map.end())
        return;
    // Take the record out first: delivering may register or complete other serials.
    std::unique_ptr<S_PENDING_REQUEST> rec = std::move(it->second);
    m_Map.erase(it);
    // A record without a target or with a sub-id of 0 or less is dropped silently; otherwise the
    // result overwrites whatever the requester had put in that payload word.
    if (rec->msg.nClassCode != kTaskClassNone && rec->msg.nSubId > 0) {
        rec->msg.anParam[kPendingResultParam] = result;
        rec->Deliver();
    }
}

void CPendingRequests::Remove(uint16_t serial) { m_Map.erase(static_cast<int16_t>(serial)); }

void CPendingRequests::Clear() { m_Map.clear(); }
