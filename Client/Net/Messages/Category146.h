/*
 * Two fixed-layout time notices: both send the day first and the minute before the hour, and the
 * second puts another 32-bit value after the day.
 */
#pragma once
// Category 146: the world time pushed by the server.
#include "Client/Net/Messages/RecordCodec.h"

struct S_NTF_146_1 : S_NOTICE_BASE<146, 1>
{
    int32_t day;
    int16_t minute;
    int16_t hour;
    template <class V> void Fields(V& v) { v.I32(day); v.I16(minute); v.I16(hour); }
};

struct S_NTF_146_2 : S_NOTICE_BASE<146, 2>
{
    int32_t day;
    int32_t value1;
    int16_t minute;
    int16_t hour;
    template <class V> void Fields(V& v) { v.I32(day); v.I32(value1); v.I16(minute); v.I16(hour); }
};
