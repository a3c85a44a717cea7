// The element base: its header read, its memory, its command dispatch, and the value readers
// with and without a callback.
#include "Client/3D_Engine/Effect/Effect.h"
#include "Client/3D_Engine/Effect/EffectMath.h"
#include "Client/3D_Engine/Effect/EffectValue.h"
#include "Client/3D_Engine/MemoryAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Records which operation a command reached and with what.
class CRecordingEffect : public qel2::CEffect {
public:
    CRecordingEffect() : CEffect(1) {}
    void OnCommand2(qel2::EffectCommandArg a) override { Note("2", a); }
    void OnCommand3(qel2::EffectCommandArg a) override { Note("3", a); }
    // The command carries the count as the bits of a float. m_fEmitted keeps the decoded number,
    // so the test can see that the bits were not converted as an integer.
    void Emit(float count) override
    {
        m_Calls += "emit ";
        m_fEmitted = count;
    }
    void OnCommand5(qel2::EffectCommandArg a) override { Note("5", a); }
    void OnCommand6(qel2::EffectCommandArg a) override { Note("6", a); }
    bool IsAlive() override { return true; }

    void Note(const char* what, qel2::EffectCommandArg a)
    {
        m_Calls += std::string(what) + ":" + std::to_string(a) + " ";
    }
    // Puts the element straight into a given state; flags of 3 are enabled (1) together with
    // running (2).
    void Run(float time, uint32_t flags)
    {
        m_fTime = time;
        m_nFlags = flags;
    }

    std::string m_Calls;
    float m_fEmitted = 0.0f;
};

// Copies the bits without converting the value, and without reading a float through a pointer of
// another type.
uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST(EffectElement, InitCopiesTheCommonHeaderAndReturnsThePositionAfterIt)
{
    // The header takes 80 bytes: a matrix of 64, three floats at 64 and the flags at 76. The four
    // extra bytes keep the returned position inside the array.
    uint8_t record[84];
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i + 1);
    std::memcpy(record, matrix, 64);
    const float times[3] = {0.25f, 1.5f, 4.0f};
    std::memcpy(record + 64, times, 12);
    // Differs from the enabled flag that the constructor sets, so the check below can tell a
    // copied value from a default.
    const uint32_t flags = 2;
    std::memcpy(record + 76, &flags, 4);
    CRecordingEffect e;
    EXPECT_EQ(e.GetFlags(), qel2::kEffectFlagEnabled);
    EXPECT_EQ(e.GetDuration(), -1.0f);
    // The common header is read without an allocator or particle pool, so both can be null here.
    EXPECT_EQ(e.Init(record, nullptr, nullptr), record + 80);
    // Row 3, column 1 is number 13 of the 16 floats counted from 0, and the matrix was filled with
    // i + 1.
    EXPECT_EQ(e.GetLocalMatrix().m[3][1], 14.0f);
    EXPECT_EQ(e.GetTime(), 0.25f);
    EXPECT_EQ(e.GetStartDelay(), 1.5f);
    EXPECT_EQ(e.GetDuration(), 4.0f);
    EXPECT_EQ(e.GetFlags(), 2u);
    EXPECT_EQ(e.GetKind(), 1u);
}

TEST(EffectElement, CommandsReachTheBaseOperationsOnlyWithBit15)
{
    // Bit 15 opens the base operations and the low byte picks one; the upper 16 bits make no
    // difference, as 0xFFFF8001 shows. Operation 1 sets the time to 0 and clears the running bit,
    // so flags go from 3 to 1. Operation 0 sets the enabled bit from its argument: 0 turns 3 into
    // 2, while 7 leaves 3.
    const struct {
        uint32_t code;
        qel2::EffectCommandArg argument;
        const char* calls;
        uint32_t flags;   // after starting from running and enabled, time 2
        float time;
    } cases[] = {
        {0x0001, 0, "", 3, 2.0f},
        {0x0000, 0, "", 3, 2.0f},
        {0x8001, 0, "", 1, 0.0f},
        {0xFFFF8001u, 0, "", 1, 0.0f},
        {0x8000, 0, "", 2, 2.0f},
        {0x8000, 7, "", 3, 2.0f},
        {0x8002, 11, "2:11 ", 3, 2.0f},
        {0x8003, 12, "3:12 ", 3, 2.0f},
        {0x8004, FloatBits(3.0f), "emit ", 3, 2.0f},
        {0x8005, 13, "5:13 ", 3, 2.0f},
        {0x8006, 14, "6:14 ", 3, 2.0f},
        {0x0006, 14, "", 3, 2.0f},
    };
    for (const auto& c : cases) {
        CRecordingEffect e;
        e.Run(2.0f, 3);
        e.Command(c.code, c.argument);
        EXPECT_EQ(e.m_Calls, c.calls) << std::hex << c.code;
        EXPECT_EQ(e.GetFlags(), c.flags) << std::hex << c.code;
        EXPECT_EQ(e.GetTime(), c.time) << std::hex << c.code;
        if (c.code == 0x8004) {
            EXPECT_EQ(e.m_fEmitted, 3.0f);
        }
    }
    // A disabled element is enabled again by any non-zero argument.
    CRecordingEffect e;
    e.Command(0x8000, 0);
    EXPECT_EQ(e.GetFlags() & qel2::kEffectFlagEnabled, 0u);
    // Just the top bit is set, so an argument cut down to a byte or 16 bits would wrongly read as
    // 0 and leave the element disabled.
    e.Command(0x8000, 0x80000000u);
    EXPECT_EQ(e.GetFlags() & qel2::kEffectFlagEnabled, qel2::kEffectFlagEnabled);
    // The remaining low-byte values must change nothing. Each gets a new element, so one operation
    // cannot hide the effect of another.
    for (uint32_t op = 7; op <= 255; ++op) {
        CRecordingEffect q;
        q.Run(2.0f, 3);
        q.Command(0x8000u | op, 99);
        ASSERT_EQ(q.m_Calls, "") << op;
        ASSERT_EQ(q.GetFlags(), 3u) << op;
        ASSERT_EQ(q.GetTime(), 2.0f) << op;
    }
}

TEST(EffectElement, ElementMemoryCarriesItsAllocatorAndReturnsToIt)
{
    std::vector<uint8_t> buffer(4096);
    qel2::CMemoryAllocator pool;
    ASSERT_TRUE(pool.Init(buffer.data(), 4096, 4, 4, 16));
    qel2::CEffect* e = new (&pool) CRecordingEffect();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(pool.CountAllocations(), 1);
    // No allocator is named here: the memory itself records where it came from, so an element can
    // be deleted through a base pointer without knowing its pool.
    delete e;
    EXPECT_EQ(pool.CountAllocations(), 0);
    // 64 bytes cannot hold the element. The result is null and the constructor is skipped, which
    // C++ does for an allocation function declared as not throwing.
    std::vector<uint8_t> tiny(64);
    qel2::CMemoryAllocator full;
    ASSERT_TRUE(full.Init(tiny.data(), 64, 4, 4, 1));
    EXPECT_EQ(new (&full) CRecordingEffect(), nullptr);
}

struct SCallbackSeen {
    uint16_t size;
    uint16_t type;
};
// The callback is a plain function with no user data, so what it was asked for has to be recorded
// in a global.
SCallbackSeen g_seen;

// The reader fills in size and type before the call, so one callback can serve all the forms. It
// must write exactly nSize bytes, because the destination may be as small as one byte.
void WriteSevens(const qel2::S_EFFECT_VALUE* record, void* destination)
{
    g_seen = {record->nSize, record->nType};
    std::memset(destination, 7, record->nSize);
}

TEST(EffectValue, EveryFormAsksTheCallbackWithItsSizeAndCode)
{
    qel2::S_EFFECT_VALUE v = {};
    v.pCallback = WriteSevens;
    uint8_t b = 0;
    uint16_t s = 0;
    int32_t i = 0;
    float f = 0;
    uint32_t w = 0;
    S_VECTOR4 vec = {};
    S_MATRIX44 m = {};
    const struct {
        std::function<void()> read;
        uint16_t size, type;
    } cases[] = {
        {[&] { qel2::ReadEffectValueByte(&v, &b); }, 1, 5},     {[&] { qel2::ReadEffectValueShort(&v, &s); }, 2, 7},
        {[&] { qel2::ReadEffectValueInt(&v, &i); }, 4, 0},      {[&] { qel2::ReadEffectValueFloat(&v, &f); }, 4, 1},
        {[&] { qel2::ReadEffectValueRaw(&v, &w); }, 4, 2},      {[&] { qel2::ReadEffectValueVector(&v, &vec); }, 16, 3},
        {[&] { qel2::ReadEffectValueMatrix(&v, &m); }, 64, 4},
    };
    for (const auto& c : cases) {
        // 0xFFFF is not a type code in the table, so a reader that never called back could not
        // pass on values left from the previous case.
        g_seen = {0, 0xFFFF};
        c.read();
        EXPECT_EQ(g_seen.size, c.size);
        EXPECT_EQ(g_seen.type, c.type);
    }
    EXPECT_EQ(b, 7);
    // Both bytes are 7, so the full two bytes were written and not just the first.
    EXPECT_EQ(s, 0x0707);
    EXPECT_EQ(w, 0x07070707u);
    // Byte 63 is the last of the matrix, which shows that the callback's 64 bytes reached its end.
    uint8_t last;
    std::memcpy(&last, reinterpret_cast<uint8_t*>(&m) + 63, 1);
    EXPECT_EQ(last, 7);
}

TEST(EffectValue, PlainValuesConvertBetweenIntegerAndFloat)
{
    qel2::S_EFFECT_VALUE iv = {};
    iv.nType = qel2::kEffectValueInt;
    iv.nValue = 0x12345;
    qel2::S_EFFECT_VALUE fv = {};
    fv.nType = qel2::kEffectValueFloat;
    fv.fValue = -300.75f;
    uint8_t b;
    uint16_t s;
    int32_t i;
    float f;
    uint32_t w;
    // Narrow reads keep the low bits: 0x12345 gives 0x45 as a byte and 0x2345 as a short, while
    // the float read converts the full 74565.
    qel2::ReadEffectValueByte(&iv, &b);
    EXPECT_EQ(b, 0x45);
    qel2::ReadEffectValueShort(&iv, &s);
    EXPECT_EQ(s, 0x2345);
    qel2::ReadEffectValueFloat(&iv, &f);
    EXPECT_EQ(f, 74565.0f);
    // A float is first truncated toward zero, so -300.75 becomes -300. The narrow reads then take
    // its low bits: 212 as a byte, 65236 as a short.
    qel2::ReadEffectValueInt(&fv, &i);
    EXPECT_EQ(i, -300);
    qel2::ReadEffectValueByte(&fv, &b);
    EXPECT_EQ(b, uint8_t(-300));
    qel2::ReadEffectValueShort(&fv, &s);
    EXPECT_EQ(s, uint16_t(-300));
    qel2::ReadEffectValueFloat(&fv, &f);
    EXPECT_EQ(f, -300.75f);
    // The raw read hands over the 32 bits as stored, without converting them to an integer.
    qel2::ReadEffectValueRaw(&fv, &w);
    EXPECT_EQ(w, FloatBits(-300.75f));
    fv.fValue = std::numeric_limits<float>::quiet_NaN();
    qel2::ReadEffectValueInt(&fv, &i);
    EXPECT_EQ(i, INT32_MIN);

    const S_VECTOR4 source = {1, 2, 3, 4};
    S_MATRIX44 matrix = {};
    matrix.m[3][3] = 9.0f;
    // Vectors and matrices do not fit in the record, so it holds their address. The source must
    // still exist when the value is read.
    qel2::S_EFFECT_VALUE av = {};
    av.pAddress = &source;
    S_VECTOR4 vec = {};
    qel2::ReadEffectValueVector(&av, &vec);
    EXPECT_EQ(vec.z, 3.0f);
    av.pAddress = &matrix;
    S_MATRIX44 m = {};
    qel2::ReadEffectValueMatrix(&av, &m);
    EXPECT_EQ(m.m[3][3], 9.0f);
}

TEST(EffectMath, TruncationGivesTheOutOfRangeWordForNaNAndHugeValues)
{
    // 2147483520 is the largest float below 2 to the 31st and still converts. From 2147483648
    // upwards, below the int range, and for infinity and NaN the result is INT32_MIN. The input
    // -2147483648 gives the same word as its true value, so a caller cannot tell it from an
    // out-of-range one.
    const struct {
        float in;
        int32_t out;
    } cases[] = {{2.9f, 2},   {-2.9f, -2},  {2147483520.0f, 2147483520}, {2147483648.0f, INT32_MIN},
                 {-2147483648.0f, INT32_MIN}, {-3e9f, INT32_MIN}, {std::numeric_limits<float>::infinity(), INT32_MIN},
                 {std::numeric_limits<float>::quiet_NaN(), INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(qel2::TruncateToInt(c.in), c.out) << c.in;
}

} // namespace

}  // namespace CALYXO_TEST_FILE
