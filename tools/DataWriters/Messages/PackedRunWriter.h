#pragma once
// Builds packed runs (first byte 253) as the server sends them: items back to back, each its
// one-byte code and its fields big-endian, with no category, id, serial or length. Every item but
// 71 has a fixed length; Item() checks the item's bytes against it when the next item starts or
// the run is taken. Also the stand-alone movement and actor-list records that go with them.
#include <cstdint>
#include <vector>

namespace tools {

class CPackedRunWriter {
public:
    CPackedRunWriter();

    // Starts an item: its code, then the fields through the field writers below.
    CPackedRunWriter& Item(uint8_t code);
    CPackedRunWriter& U8(uint8_t v);
    CPackedRunWriter& I16(int16_t v);
    CPackedRunWriter& I32(int32_t v);

    // Convenience items (fields in wire order).
    CPackedRunWriter& Turn(int16_t index, uint8_t heading);                              // 1
    CPackedRunWriter& Reference(int16_t index, int32_t x, int32_t y, int32_t z);         // 2
    // The own player's placement, the server-ordered move with its pause and end, and the
    // controls taken and given back (3, 4, 5, 6, 31, 32).
    CPackedRunWriter& Place(int16_t index, int32_t x, int32_t y, int32_t z, uint8_t heading);   // 3
    CPackedRunWriter& ForcedMove(int32_t x, int32_t z, uint8_t heading);                       // 4
    CPackedRunWriter& ForcedMovePause();                                                       // 5
    CPackedRunWriter& ForcedMoveEnd();                                                         // 6
    CPackedRunWriter& ControlsTaken(int32_t x, int32_t y, int32_t z);                          // 31
    CPackedRunWriter& ControlsGiven(int32_t x, int32_t y, int32_t z);                          // 32
    // The position query, boarding (offset in whole units) and leaving a carrier, relocation
    // (server point, then point), the carriers' leaps (forward 27, backward 28) and turns in place
    // (29 with the flag, 30 without).
    CPackedRunWriter& PositionQuery();                                                         // 21
    // The course for the own player's approach request of that serial, offsets in whole units
    // from its server position (19 at the normal pace, 20 fast).
    CPackedRunWriter& Course(bool fast, const int16_t offset[3], uint16_t serial);             // 19, 20
    CPackedRunWriter& Board(int16_t index, int32_t carrierId, const int16_t offset[3], uint8_t heading,
                            uint8_t mode);                                                     // 23
    CPackedRunWriter& LeaveCarrier(int16_t index, int32_t x, int32_t y, int32_t z, uint8_t heading); // 24
    CPackedRunWriter& Relocate(int32_t carrierId, const int32_t serverPoint[3], const int32_t point[3],
                               uint8_t heading, uint8_t mode);                                 // 26
    CPackedRunWriter& Leap(bool forward, int16_t index, int16_t distance, int16_t height);     // 27, 28
    CPackedRunWriter& CarrierTurn(bool flag, int16_t index, uint8_t heading);                  // 29, 30
    CPackedRunWriter& Step10(int16_t index, const int16_t d[3], uint8_t heading, uint16_t speed);
    CPackedRunWriter& Step11(int16_t index, const int16_t d[3], uint8_t heading, uint8_t turn, uint16_t speed);
    CPackedRunWriter& Move12(int16_t index, const int16_t d[3], uint8_t heading);
    CPackedRunWriter& Step13(int16_t index, const int16_t d[3], uint8_t facing, uint8_t direction, uint16_t speed);
    CPackedRunWriter& Step14(int16_t index, const int16_t d[3], uint8_t facing, uint8_t direction, uint8_t turn,
                             uint16_t speed);
    CPackedRunWriter& Chase(int16_t index, int32_t x, int32_t y, int32_t z);             // 22
    CPackedRunWriter& Cast(uint16_t caster, uint16_t target, uint16_t skillId, uint8_t castTime, uint8_t mode); // 46
    CPackedRunWriter& Action(uint16_t actor, uint16_t skillId, int16_t value, uint16_t target);               // 47
    CPackedRunWriter& Result(uint16_t source, uint16_t target, uint16_t skillId, int16_t value, int16_t kind,
                             int16_t value2);                                                                  // 49
    CPackedRunWriter& Effect(uint16_t actor, uint16_t target, uint16_t key, int16_t mode);                    // 64
    CPackedRunWriter& PositionReply(uint16_t serial, int16_t dx, int16_t dy, int16_t dz, uint8_t heading);    // 66
    CPackedRunWriter& ActorRemoved(int32_t id);                                                                // 67
    CPackedRunWriter& ActorIndexed(int32_t id, int16_t index);                                                // 68
    CPackedRunWriter& WorldValue(int32_t id, int32_t value);                                                  // 69
    CPackedRunWriter& ServerPositionReply(uint16_t serial, int32_t x, int32_t y, int32_t z, uint8_t heading); // 70
    // 71: value1, then three lists of at most eight values, each with a one-byte count.
    CPackedRunWriter& ItemList(int32_t value1, const std::vector<int32_t>& ids, const std::vector<int32_t>& counts,
                               const std::vector<int32_t>& values);

    // The run; false when an item's bytes do not match its code's length.
    bool IsValid() const { return m_bValid; }
    std::vector<uint8_t> Bytes();
    size_t ItemCount() const { return m_nItems; }

    // The fixed length of an item code including the code byte; 0 for a refused code, -1 for 71.
    static int FixedLength(uint8_t code);

private:
    void CloseItem();
    std::vector<uint8_t> m_Bytes;
    size_t m_nItemStart = 0;
    size_t m_nItems = 0;
    bool m_bValid = true;
};

// Stand-alone records: notice 153/3 or 153/4 (an id list with its count prefix), the movement
// notices 133/128 to 133/130 and the replies 6/26, 6/48 and 6/128 (fields only with status 1).
std::vector<uint8_t> WriteActorListNotice(uint8_t id, const std::vector<int32_t>& actorIds);
std::vector<uint8_t> WritePathPointNotice(int16_t index, uint8_t shape, int32_t x, int32_t y, int32_t z);
std::vector<uint8_t> WriteFaceTargetNotice(int16_t index, uint16_t targetIndex);
std::vector<uint8_t> WritePositionReply(uint16_t serial, int16_t status, int16_t dx, int16_t dy, int16_t dz,
                                        uint8_t heading);
std::vector<uint8_t> WriteServerPositionReply(uint16_t serial, int16_t status, int32_t x, int32_t y, int32_t z,
                                              uint8_t heading);

} // namespace tools
