#pragma once
// The actor and object detail requests (2/75, 33/19) and their replies as they travel on the
// wire. Each reply group is written when its mask bit (or the value it depends on) asks for it,
// in wire order.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Request (category, id, serial, actor id, mask): 12 bytes.
std::vector<uint8_t> WriteActorDetailRequest(uint8_t category, uint8_t id, uint16_t serial, int32_t actorId,
                                             int32_t mask);

// Query of an actor's position or path (category 6, id 26, 48 or 128): 8 bytes.
std::vector<uint8_t> WriteActorQueryRequest(uint8_t id, uint16_t serial, int32_t actorId);

// The values of a character-detail reply; only the groups its mask selects are written.
struct ActorDetails {
    uint16_t serial = 0;
    int16_t status = 1;
    uint32_t mask = 0;
    int16_t look[3] = {};                          // bit 0
    uint8_t appearanceKind = 0;
    int16_t formShort1 = 0;                        // kinds 1, 2 and 4
    uint8_t formByte = 0;                          // kinds 1 and 4
    uint8_t formBytes[9] = {};                     // kinds 2 and 3
    int16_t formShort2 = 0, formShort3 = 0;        // kinds 1, 2 and 4
    uint8_t kept1[2] = {};                         // bit 1
    std::string nameFirst, nameSecond;             // bit 2
    uint8_t valueA = 0;                            // bit 3
    int32_t words[6] = {};                         // bits 4 to 9
    std::vector<int16_t> equipment;                // bit 10
    int32_t clanId = 0;                            // bit 11
    std::string clanName;
    uint8_t clanValue = 0;
    uint8_t bytes12to14[3] = {};                   // bits 12 to 14
    uint16_t flagsWord = 0;                        // bit 15
    std::string flagsText;
    int32_t kept16 = 0;                            // bit 16
    uint8_t kept17 = 0;                            // bit 17
    int32_t stateWord = 0;                         // bit 18
    std::vector<int16_t> conditionIds, conditionValues;   // bit 19
    std::vector<uint8_t> conditionBytes;
    int32_t position[3] = {};                      // bit 20
    int16_t delta[3] = {};
    uint8_t moveKind = 0;
    int16_t value20 = 0;
    uint8_t direction = 0;
    int32_t pathValue = 0;
    int32_t kind3Word = 0;
    int16_t kind3Shorts[2] = {};
    uint8_t kind2Byte = 0;
    int16_t moveValue = 0;
    uint8_t moveByte = 0;
    int32_t target[3] = {};
    int16_t pathPoint[3] = {};
    uint8_t pathBytes[2] = {};
    uint8_t actionFlag = 0;                        // bit 21
    int32_t actionValue = 0;
    uint8_t actionByte = 0;
    uint8_t linkFlag = 0;
    int32_t linkValue = 0, linkedIndex = 0;
};

std::vector<uint8_t> WriteActorDetailsReply(const ActorDetails& d);

// The values of an object-detail reply.
struct ObjectDetails {
    uint16_t serial = 0;
    int16_t status = 1;
    uint32_t flags = 0;
    int32_t position[3] = {};                      // bit 0
    uint8_t q1 = 0;                                // bit 1
    std::string name;                              // bit 2
    int16_t r1 = 0, r2 = 0;                        // bit 3
    uint8_t sideValue = 0, q3 = 0, mode = 0;       // bits 4 to 6
    int32_t g1 = 0, g2 = 0, objectId = 0;          // bits 7 to 9
    uint8_t marked = 0;                            // bit 10
    std::vector<int16_t> conditionIds, conditionValues;   // bit 12, before bit 11
    std::vector<uint8_t> conditionBytes;
    uint8_t relation = 0;                          // bit 11
    uint8_t seatMask = 0;                          // bit 13
    std::vector<int32_t> occupants;
    int32_t phaseA = 0, phaseB = 0;                // bit 14
    uint8_t phase = 0;
    uint8_t sideNumber = 0, q9 = 0;                // bits 15 and 16
    uint8_t q10 = 0, q11 = 0;                      // always
    int16_t r3 = 0, r4 = 0;                        // bit 6 with mode 1
    int32_t w[5] = {};                             // bit 17
};

std::vector<uint8_t> WriteObjectDetailsReply(const ObjectDetails& d);

} // namespace tools
