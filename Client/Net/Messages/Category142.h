#pragma once
// Category 142: the notices that go with category 16, a named message and a plain text.
#include "Client/Net/Messages/RecordCodec.h"

struct S_NTF_142_5 : S_NOTICE_BASE<142, 5>
{
    S_UTF8<64> name;
    S_UTF8<512> text;
    template <class V> void Fields(V& v) { v.Text(name); v.Text(text); }
};

struct S_NTF_142_6 : S_NOTICE_BASE<142, 6>
{
    S_UTF8<512> text;
    template <class V> void Fields(V& v) { v.Text(text); }
};
