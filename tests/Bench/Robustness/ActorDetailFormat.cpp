// The actor and object detail replies, decoded by the record codec: seed mode 0 is a reply 2/75,
// mode 1 a reply 33/19.
#include "RobustnessFormats.h"

#include "Client/Net/Messages/Category2.h"
#include "Client/Net/Messages/Category33.h"
#include "tools/DataWriters/Models/ActorDetailWriters.h"

namespace robust {

SFormat ActorDetailFormat()
{
    SFormat f;
    f.name = "actor details";
    tools::ActorDetails a;
    a.mask = 0x3FFFFF;
    a.appearanceKind = 2;
    a.nameFirst = "Ann";
    a.clanId = 4;
    a.clanName = "Oak";
    a.flagsWord = 0x10;
    a.flagsText = "T";
    a.equipment = {1, 2, 3};
    a.conditionIds = {1};
    a.conditionValues = {2};
    a.conditionBytes = {3};
    a.moveKind = 4;
    a.pathValue = 1;
    a.actionFlag = 1;
    a.linkFlag = 1;
    const Bytes character = tools::WriteActorDetailsReply(a);
    // Mask, appearance kind, clan id, then the flags word.
    f.seeds.push_back({character, {{6, 4, true}, {16, 1, false}, {10, 2, true}}, 0});
    a.mask = 0x180004;   // name, position and movement, action
    a.moveKind = 3;
    f.seeds.push_back({tools::WriteActorDetailsReply(a), {{6, 4, true}, {10, 1, false}}, 0});

    tools::ObjectDetails o;
    o.flags = 0x3FFFF;
    o.name = "Gate";
    o.mode = 1;
    o.conditionIds = {7, 8};
    o.conditionValues = {1, 2};
    o.conditionBytes = {9};
    o.occupants = {100, 101};
    f.seeds.push_back({tools::WriteObjectDetailsReply(o), {{6, 4, true}, {22, 1, false}}, 1});
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        const int length = static_cast<int>(n);
        if ((variant & 0xFF) == 0) {
            S_RES_2_75 r;
            ConstructRecord(r);
            result.accepted = DecodeRecord(r, p, length) == MSG_OK;
        } else {
            S_RES_33_19 r;
            ConstructRecord(r);
            result.accepted = DecodeRecord(r, p, length) == MSG_OK;
        }
    };
    return f;
}

} // namespace robust
