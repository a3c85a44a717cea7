#pragma once
// Requests waiting for their replies, by 16-bit serial: the value the reply handler reads and,
// optionally, a task message delivered with the reply's result. Main thread only.
#include "Client/Base/TaskMessage.h"

#include <cstdint>
#include <map>
#include <memory>

struct S_PENDING_REQUEST {
    S_TASK_MESSAGE msg;   // delivered on the reply when it has a target
    // A UTF-16 text whose address the message carries in payload word 0; the record owns it, so
    // it is freed whichever way the record goes (completed, removed, cleared or replaced).
    std::unique_ptr<wchar_t[]> pOwnedText;
    // A label and a name whose addresses the message carries in payload words 2 and 3, owned the
    // same way.
    std::unique_ptr<wchar_t[]> pOwnedLabel;
    std::unique_ptr<wchar_t[]> pOwnedName;
    uint32_t nValue = 0;  // read by the reply handler (as a rule the request id)
    uint32_t nSendNow = 0; // nonzero: sent at once; zero: posted, unless the record owns texts
    uint16_t nSerial = 0;
    // A copy of a list the request sent (the page order of request 14350), so that its reply
    // applies what went out, whatever the requester's buffer holds by then.
    uint8_t anList[50] = {};

    void Deliver();
};

// The payload word that receives the reply's result: the seventh word.
constexpr int kPendingResultParam = 6;

class CPendingRequests {
public:
    // Replaces any record of the serial. Returns the serial, or 0 when no memory is left.
    uint16_t Add(uint16_t serial, uint32_t value);
    uint16_t AddWithMessage(uint16_t serial, uint32_t value, const S_TASK_MESSAGE& msg, uint32_t sendNow);
    // As AddWithMessage; the record takes the text and the message's payload word 0 points to it.
    uint16_t AddWithOwnedText(uint16_t serial, uint32_t value, const S_TASK_MESSAGE& msg, uint32_t sendNow,
                              std::unique_ptr<wchar_t[]> text);
    // As AddWithMessage; the record takes both texts, and payload words 2 and 3 point to them.
    uint16_t AddWithOwnedTexts(uint16_t serial, uint32_t value, const S_TASK_MESSAGE& msg, uint32_t sendNow,
                               std::unique_ptr<wchar_t[]> label, std::unique_ptr<wchar_t[]> name);
    S_PENDING_REQUEST* Find(uint16_t serial);
    // Delivers the message with the result in its seventh payload word when it has a target
    // and a sub-id above 0, then drops the record. Nothing when the serial is not pending.
    void Complete(uint16_t serial, int32_t result);
    void Remove(uint16_t serial);
    void Clear();
    size_t GetCount() const { return m_Map.size(); }

private:
    // Serials are ordered as signed 16-bit values.
    std::map<int16_t, std::unique_ptr<S_PENDING_REQUEST>> m_Map;
};
