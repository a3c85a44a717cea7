// Request senders of the match feature (category 30) and of the category-38 registration.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category30.h"
#include "Client/Net/Messages/Category38.h"

int CGameClientSocket::Request_30_1(int16_t areaKey)
{
    S_REQ_30_1 record;
    ConstructRecord(record);
    record.areaKey = areaKey;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_30_1>);
}

int CGameClientSocket::Request_30_2()
{
    S_REQ_30_2 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_30_2>);
}

int CGameClientSocket::Request_30_3()
{
    S_REQ_30_3 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_30_3>);
}

int CGameClientSocket::Request_30_5(int32_t value)
{
    S_REQ_30_5 record;
    ConstructRecord(record);
    record.value = value;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_30_5>);
}

int CGameClientSocket::Request_30_6(int32_t value)
{
    S_REQ_30_6 record;
    ConstructRecord(record);
    record.value = value;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_30_6>);
}

int CGameClientSocket::Request_30_7()
{
    S_REQ_30_7 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_30_7>);
}

int CGameClientSocket::Request_30_18()
{
    S_REQ_30_18 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_30_18>);
}

int CGameClientSocket::Request_30_22()
{
    S_REQ_30_22 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_30_22>);
}

int CGameClientSocket::Request_30_25(int32_t entryId)
{
    S_REQ_30_25 record;
    ConstructRecord(record);
    record.value = entryId;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_30_25>);
}

int CGameClientSocket::Request_30_26(int32_t value)
{
    S_REQ_30_26 record;
    ConstructRecord(record);
    record.value = value;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_30_26>);
}

int CGameClientSocket::Request_38_1(uint8_t value)
{
    S_REQ_38_1 record;
    ConstructRecord(record);
    record.value = value;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_38_1>);
}

int CGameClientSocket::Request_38_2(const int32_t* ids, int32_t count)
{
    S_REQ_38_2 record;
    ConstructRecord(record);
    if (ids && count >= 0 && count <= S_I32_ARRAY<10>::kCapacity) {
        for (int32_t i = 0; i < count; ++i)
            record.ids.values[i] = ids[i];
        record.ids.count = count;
    }
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_38_2>);
}

int CGameClientSocket::Request_38_3(int16_t value)
{
    S_REQ_38_3 record;
    ConstructRecord(record);
    record.value = value;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_38_3>);
}

int CGameClientSocket::Request_38_4()
{
    S_REQ_38_4 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_38_4>);
}

int CGameClientSocket::Request_38_5()
{
    S_REQ_38_5 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_38_5>);
}

int CGameClientSocket::Request_38_14()
{
    S_REQ_38_14 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_38_14>);
}
