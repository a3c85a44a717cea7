// Request senders of the category-37 timer.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category37.h"

// Sends the two timer requests: Request_37_1 copies three values into a new record, the middle one
// 16 bits wide, and Request_37_3 has none to set.
int CGameClientSocket::Request_37_1(int32_t value1, int16_t value2, int32_t value3)
{
    return SendNew<S_REQ_37_1>([&](auto& record) {
        record.value1 = value1;
        record.value2 = value2;
        record.value3 = value3;
    });
}

int CGameClientSocket::Request_37_3()
{
    return RequestEmpty<S_REQ_37_3>();
}
