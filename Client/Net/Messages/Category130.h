#pragma once
// Category 130: chat lines that reach the user. The client also builds notices 11 and 14 itself
// from its text queue and delivers them as if received.
#include "Client/Net/Messages/RecordCodec.h"

// A line with its sender's actor id.
template <uint8_t I>
struct S_NTF_130_SENDER_ID : S_NOTICE_BASE<130, I>
{
    int32_t senderId;
    S_UTF8<1025> text;
    template <class V> void Fields(V& v) { v.I32(senderId); v.Text(text); }
};

// A line with its sender's name.
template <uint8_t I>
struct S_NTF_130_SENDER_NAME : S_NOTICE_BASE<130, I>
{
    S_UTF8<33> senderName;
    S_UTF8<1025> text;
    template <class V> void Fields(V& v) { v.Text(senderName); v.Text(text); }
};

struct S_NTF_130_1 : S_NTF_130_SENDER_ID<1> {};
struct S_NTF_130_2 : S_NTF_130_SENDER_ID<2> {};
struct S_NTF_130_3 : S_NTF_130_SENDER_ID<3> {};
struct S_NTF_130_4 : S_NTF_130_SENDER_NAME<4> {};
struct S_NTF_130_5 : S_NTF_130_SENDER_ID<5> {};
struct S_NTF_130_6 : S_NTF_130_SENDER_ID<6> {};
struct S_NTF_130_7 : S_NTF_130_SENDER_ID<7> {};
struct S_NTF_130_8 : S_NTF_130_SENDER_ID<8> {};
struct S_NTF_130_9 : S_NTF_130_SENDER_ID<9> {};
struct S_NTF_130_13 : S_NTF_130_SENDER_NAME<13> {};

struct S_NTF_130_11 : S_NOTICE_BASE<130, 11>
{
    S_UTF8<1025> text;
    uint8_t lineCode;   // 0 when the record ends after the text
    template <class V>
    void Fields(V& v)
    {
        v.Text(text);
        if (v.More())
            v.U8(lineCode);
    }
};

struct S_NTF_130_12 : S_NOTICE_BASE<130, 12>
{
    S_UTF8<33> senderName;
    S_UTF8<1025> text;
    int32_t senderId;
    template <class V> void Fields(V& v) { v.Text(senderName); v.Text(text); v.I32(senderId); }
};

struct S_NTF_130_14 : S_NOTICE_BASE<130, 14>
{
    S_UTF8<1025> text;
    template <class V> void Fields(V& v) { v.Text(text); }
};
