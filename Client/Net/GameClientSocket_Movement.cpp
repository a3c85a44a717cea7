// The own player's movement requests of category 6.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category6.h"

namespace {

// Builds the player's movement records and sends each through Send_6. Make returns a constructed
// record; Step, Walk and Position start from it and fill the fields shared by a family of
// requests, with the template number choosing the record type. Each request method then picks a
// builder, passes 0 for the fields its request has no argument for, and ends in the CALYXO_SEND_6
// macro. Records are local values, so no state is kept between calls.
template <class R>
R Make()
{
    R record;
    ConstructRecord(record);
    return record;
}

// The heading, keptHeading and value2 arguments are all uint8_t, and value1 and dy follow as
// int16_t, so swapped arguments still compile. Check the order against this list when adding a
// caller.
template <uint8_t I>
S_REQ_6_STEP<I> Step(uint8_t direction, int16_t distance, uint8_t heading, uint8_t keptHeading, uint8_t value2,
                     int16_t value1, int16_t dy)
{
    auto r = Make<S_REQ_6_STEP<I>>();
    r.direction = direction;
    r.distance = distance;
    r.heading = heading;
    r.keptHeading = keptHeading;
    r.value2 = value2;
    r.value1 = value1;
    r.dy = dy;
    return r;
}

// A count above the lists' capacity, or a negative one (which would be written as a negative
// length), leaves both empty; the request still goes out.
template <uint8_t I>
S_REQ_6_WALK<I> Walk(int count, const uint8_t* directions, const int16_t* distances, uint8_t heading,
                     uint8_t keptHeading, uint8_t value2, int16_t value1, int16_t dy)
{
    auto r = Make<S_REQ_6_WALK<I>>();
    // The limit is inclusive: exactly kMaxSteps steps are still copied, one more copies none.
    if (count >= 0 && count <= S_REQ_6_WALK<I>::kMaxSteps) {
        // Each list is tested on its own, so a null directions pointer leaves that list empty
        // while the distances are still filled, and the other way round.
        if (directions) {
            for (int i = 0; i < count; ++i)
                r.directions.data[i] = directions[i];
            // The length is set only together with its data, so a skipped list keeps the length
            // ConstructRecord gave it.
            r.directions.length = count;
        }
        if (distances) {
            for (int i = 0; i < count; ++i)
                r.distances.values[i] = distances[i];
            r.distances.count = count;
        }
    }
    r.heading = heading;
    r.keptHeading = keptHeading;
    r.value2 = value2;
    r.value1 = value1;
    r.dy = dy;
    return r;
}

// Coordinates keep their full 32 bits here, unlike the 16-bit distance and dy of Step and Walk.
template <uint8_t I>
S_REQ_6_POSITION<I> Position(int32_t x, int32_t y, int32_t z, uint8_t heading)
{
    auto r = Make<S_REQ_6_POSITION<I>>();
    r.x = x;
    r.y = y;
    r.z = z;
    r.heading = heading;
    return r;
}

} // namespace

// The macro contains the return, so it must be the last statement of a CGameClientSocket method,
// and the caller supplies the semicolon. R has to name the type of the record passed, because it
// selects the Send_6 instance.
#define CALYXO_SEND_6(R, record) \
    return SendWithSerial(record, &CGameClientSocket::Send_6<R>)

int CGameClientSocket::Request_6_1(uint8_t heading)
{
    auto r = Make<S_REQ_6_1>();
    r.heading = heading;
    CALYXO_SEND_6(S_REQ_6_1, r);
}

// This request and the nine after it have no arguments: the record goes out as ConstructRecord
// left it.
int CGameClientSocket::Request_6_3() { auto r = Make<S_REQ_6_3>(); CALYXO_SEND_6(S_REQ_6_3, r); }
int CGameClientSocket::Request_6_10() { auto r = Make<S_REQ_6_10>(); CALYXO_SEND_6(S_REQ_6_10, r); }
int CGameClientSocket::Request_6_12() { auto r = Make<S_REQ_6_12>(); CALYXO_SEND_6(S_REQ_6_12, r); }
int CGameClientSocket::Request_6_13() { auto r = Make<S_REQ_6_13>(); CALYXO_SEND_6(S_REQ_6_13, r); }
int CGameClientSocket::Request_6_34() { auto r = Make<S_REQ_6_34>(); CALYXO_SEND_6(S_REQ_6_34, r); }
int CGameClientSocket::Request_6_36() { auto r = Make<S_REQ_6_36>(); CALYXO_SEND_6(S_REQ_6_36, r); }
int CGameClientSocket::Request_6_37() { auto r = Make<S_REQ_6_37>(); CALYXO_SEND_6(S_REQ_6_37, r); }
int CGameClientSocket::Request_6_38() { auto r = Make<S_REQ_6_38>(); CALYXO_SEND_6(S_REQ_6_38, r); }
int CGameClientSocket::Request_6_39() { auto r = Make<S_REQ_6_39>(); CALYXO_SEND_6(S_REQ_6_39, r); }
int CGameClientSocket::Request_6_40() { auto r = Make<S_REQ_6_40>(); CALYXO_SEND_6(S_REQ_6_40, r); }

int CGameClientSocket::Request_6_14(int32_t x, int32_t y, int32_t z, uint8_t heading)
{
    // The 14 here picks the record that is built and S_REQ_6_14 below picks its sender, so the two
    // numbers must be changed together.
    auto r = Position<14>(x, y, z, heading);
    CALYXO_SEND_6(S_REQ_6_14, r);
}

int CGameClientSocket::Request_6_22(int32_t x, int32_t y, int32_t z, uint8_t heading)
{
    auto r = Position<22>(x, y, z, heading);
    CALYXO_SEND_6(S_REQ_6_22, r);
}

int CGameClientSocket::Request_6_15(uint8_t direction, int16_t distance, uint8_t keptHeading, int16_t value1,
                                    int16_t dy)
{
    // The two zeros stand for heading and value2, which this request does not take.
    auto r = Step<15>(direction, distance, 0, keptHeading, 0, value1, dy);
    CALYXO_SEND_6(S_REQ_6_15, r);
}

int CGameClientSocket::Request_6_16(uint8_t direction, int16_t distance, uint8_t keptHeading, uint8_t value2,
                                    int16_t value1, int16_t dy)
{
    // Differs from 6_15 in passing value2 on; heading stays 0.
    auto r = Step<16>(direction, distance, 0, keptHeading, value2, value1, dy);
    CALYXO_SEND_6(S_REQ_6_16, r);
}

int CGameClientSocket::Request_6_17(int16_t dy)
{
    auto r = Make<S_REQ_6_17>();
    r.dy = dy;
    CALYXO_SEND_6(S_REQ_6_17, r);
}

int CGameClientSocket::Request_6_18(uint8_t direction, int16_t distance, uint8_t heading, int16_t dy)
{
    // The opposite choice to 6_15: heading is given, while keptHeading, value2 and value1 are 0.
    auto r = Step<18>(direction, distance, heading, 0, 0, 0, dy);
    CALYXO_SEND_6(S_REQ_6_18, r);
}

int CGameClientSocket::Request_6_19(uint8_t direction, int16_t distance, uint8_t heading, uint8_t keptHeading,
                                    int16_t value1, int16_t dy)
{
    // Both headings are passed and only value2 is 0.
    auto r = Step<19>(direction, distance, heading, keptHeading, 0, value1, dy);
    CALYXO_SEND_6(S_REQ_6_19, r);
}

int CGameClientSocket::Request_6_20(uint8_t direction, int16_t distance, uint8_t heading, uint8_t keptHeading,
                                    uint8_t value2, int16_t value1, int16_t dy)
{
    // The one Step request that passes every argument on.
    auto r = Step<20>(direction, distance, heading, keptHeading, value2, value1, dy);
    CALYXO_SEND_6(S_REQ_6_20, r);
}

// Sends x and z but no y, and value1 and value2 are 16-bit.
int CGameClientSocket::Request_6_21(int32_t actorId, int16_t value1, int16_t value2, int32_t x, int32_t z,
                                    uint8_t flag)
{
    auto r = Make<S_REQ_6_21>();
    r.actorId = actorId;
    r.value1 = value1;
    r.value2 = value2;
    r.x = x;
    r.z = z;
    r.flag = flag;
    CALYXO_SEND_6(S_REQ_6_21, r);
}

// Carries a full x, y, z position first, then a second point of x2 and z2 only.
int CGameClientSocket::Request_6_41(int32_t x, int32_t y, int32_t z, int16_t value1, int16_t value2, int32_t x2,
                                    int32_t z2, uint8_t flag)
{
    auto r = Make<S_REQ_6_41>();
    r.x = x;
    r.y = y;
    r.z = z;
    r.value1 = value1;
    r.value2 = value2;
    r.x2 = x2;
    r.z2 = z2;
    r.flag = flag;
    CALYXO_SEND_6(S_REQ_6_41, r);
}

int CGameClientSocket::Request_6_42(int count, const uint8_t* directions, const int16_t* distances,
                                    uint8_t keptHeading, int16_t value1, int16_t dy)
{
    // The several-step counterpart of 6_15, with the same two zeros; 6_43, 6_45, 6_46 and 6_47
    // match 6_16, 6_18, 6_19 and 6_20 in the same way. For a count of 3, both arrays must hold at
    // least three elements.
    auto r = Walk<42>(count, directions, distances, 0, keptHeading, 0, value1, dy);
    CALYXO_SEND_6(S_REQ_6_42, r);
}

int CGameClientSocket::Request_6_43(int count, const uint8_t* directions, const int16_t* distances,
                                    uint8_t keptHeading, uint8_t value2, int16_t value1, int16_t dy)
{
    auto r = Walk<43>(count, directions, distances, 0, keptHeading, value2, value1, dy);
    CALYXO_SEND_6(S_REQ_6_43, r);
}

int CGameClientSocket::Request_6_45(int count, const uint8_t* directions, const int16_t* distances, uint8_t heading,
                                    int16_t dy)
{
    // The three zeros are keptHeading, value2 and value1, in that order.
    auto r = Walk<45>(count, directions, distances, heading, 0, 0, 0, dy);
    CALYXO_SEND_6(S_REQ_6_45, r);
}

int CGameClientSocket::Request_6_46(int count, const uint8_t* directions, const int16_t* distances, uint8_t heading,
                                    uint8_t keptHeading, int16_t value1, int16_t dy)
{
    auto r = Walk<46>(count, directions, distances, heading, keptHeading, 0, value1, dy);
    CALYXO_SEND_6(S_REQ_6_46, r);
}

int CGameClientSocket::Request_6_47(int count, const uint8_t* directions, const int16_t* distances, uint8_t heading,
                                    uint8_t keptHeading, uint8_t value2, int16_t value1, int16_t dy)
{
    // No zeros here: this Walk request uses every argument.
    auto r = Walk<47>(count, directions, distances, heading, keptHeading, value2, value1, dy);
    CALYXO_SEND_6(S_REQ_6_47, r);
}

int CGameClientSocket::Request_6_49(uint8_t mode, int32_t value)
{
    auto r = Make<S_REQ_6_49>();
    r.mode = mode;
    r.value = value;
    CALYXO_SEND_6(S_REQ_6_49, r);
}

#undef CALYXO_SEND_6
