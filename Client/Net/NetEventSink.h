#pragma once
// What the game socket reports to the application: connection changes and received records as
// numbered events. The application's network-event switch implements this.
#include <cstdint>

enum ENetEvent : int
{
    NET_EVENT_CONNECTED = 0,
    NET_EVENT_CONNECT_FAILED = 1,
    NET_EVENT_CLOSED = 2,
    NET_EVENT_ERROR = 3,
    NET_EVENT_RECORD = 4,          // a notice, or a reply with status 1
    NET_EVENT_FAILED_REPLY = 5,    // a reply with another status
    NET_EVENT_LOGIN_RECORD = 6,
    NET_EVENT_CONTROL = 7,
    NET_EVENT_MODE3_RECORD = 8,
};

class INetEventSink
{
public:
    virtual ~INetEventSink() = default;
    // payload: the decoded record's address for events 4 and 5 (valid only during the call),
    // the detail for event 3, 1/0 for event 7.
    virtual int OnNetworkEvent(int eventType, int category, int id, int statusOrCode, intptr_t payload) = 0;
};
