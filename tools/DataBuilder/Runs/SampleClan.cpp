/*
 * Scripts a clan for one replay run and supplies the texts for its windows and refusals. MemberAt
 * makes up the member list from the talkers and a fixed table of names; the opening replies and
 * SampleClanMemberIds both draw on it, so they agree on ids and order. The opening sends the list
 * and then a changed status page, and AddSampleClanLine later sends single events at chosen lines.
 * These and SetSampleOwnClan do nothing in other runs, while AddClanTexts takes no run and adds
 * its texts whenever it is called.
 */
#include "tools/DataBuilder/Runs/SampleClan.h"

#include "tools/DataWriters/Messages/CharacterReplyWriters.h"
#include "tools/DataWriters/Messages/ClanMessageWriters.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"

namespace tools {

namespace {

constexpr int32_t kFirstAbsentId = 0x01000090;
constexpr uint8_t kOwnMark = 3;
const char* const kAbsentNames[5] = {"Brisa", "Tamsin", "Orrin", "Welda", "Kasimir"};

// Works for i from 0 to 7: three talkers, then the five names of the table; a larger i would read
// past them. Index 5, for example, gives id 0x01000092, "Orrin", status 1, rank 3, value 25 and
// byteValue 2. Only the first talker gets rank 2; rank 1 belongs to the own player and is set in
// SetSampleOwnClan.
S_CLAN_MEMBER_FIELDS MemberAt(int i, const S_SAMPLE_CLAN_PEOPLE& p)
{
    S_CLAN_MEMBER_FIELDS m;
    if (i < 3) {
        m.id = static_cast<int32_t>(p.talkers[i]);
        m.name = p.talkerNames[i];
        m.status = 2;   // the talkers stand about: online
    } else {
        m.id = kFirstAbsentId + (i - 3);
        m.name = kAbsentNames[i - 3];
        m.status = i == 4 ? 2 : 1;   // one absent member is online elsewhere
    }
    m.rank = i == 0 ? 2 : 3;
    m.value = 10 + i * 3;
    m.byteValue = static_cast<uint8_t>(1 + i % 4);
    return m;
}

} // namespace

std::vector<int32_t> SampleClanMemberIds(const S_SAMPLE_CLAN_PEOPLE& people)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < kSampleClanMemberCount; ++i)
        ids.push_back(MemberAt(i, people).id);
    return ids;
}

// This is index 2 of kAbsentNames and so member 5 of the list; if the names are reordered, the
// offset has to follow.
int32_t SampleClanLeavingMember()
{
    return kFirstAbsentId + 2;   // Orrin
}

const char* SampleClanVisitorName()
{
    return "Hallvard";
}

// The same name stands at index 3 of kAbsentNames, the member the status page brings online. Keep
// the two spellings alike, so that the notice names somebody on the list.
const char* SampleClanCodeName()
{
    return "Welda";
}

const char* SampleClanNoticeName()
{
    return "Ysolde";
}

// Sets the clan fields alone and leaves the rest of info as the caller filled it.
void SetSampleOwnClan(OwnPlayerInfo& info, int run)
{
    if (run != kSampleClanRun)
        return;
    info.clanId = kSampleClanId;
    info.clanName = kSampleClanName;
    info.clanMark = kOwnMark;
    info.clanRank = 1;
}

void AddSampleClanOpening(CReplayStreamWriter& w, int run, const S_SAMPLE_CLAN_PEOPLE& people)
{
    if (run != kSampleClanRun)
        return;
    std::vector<S_CLAN_MEMBER_FIELDS> members;
    for (int i = 0; i < kSampleClanMemberCount; ++i)
        members.push_back(MemberAt(i, people));
    // These replies answer the page requests the client makes as the list loads; they play in
    // this order right after one another.
    w.Received(0, WriteClanMemberIdsReply(0, 1, 2, 1, SampleClanMemberIds(people)));
    w.Received(0, WriteClanMemberPageReply(0, 1, static_cast<int32_t>(members.size()), members));
    w.Received(0, WriteClanStatusCheckReply(0, 1, 1, 2, 1));
    // The status page: the second absent member has gone offline, the fourth has come online.
    members[4].status = 1;
    // Member 6 started with status 1 and value 10 + 6 * 3 = 28, so this page carries 2 and 29. The
    // records may change only after the first page has been written from them; otherwise both
    // pages would show the same state and nobody would seem to come or go.
    members[6].status = 2;
    members[6].value += 1;
    w.Received(0, WriteClanStatusPageReply(0, 1, static_cast<int32_t>(members.size()), members));
}

// The tests are separate, not a chain: two events given the same line would both be sent, in the
// order written here.
void AddSampleClanLine(CReplayStreamWriter& w, int run, int line, const S_SAMPLE_CLAN_PEOPLE& people)
{
    if (run != kSampleClanRun)
        return;
    if (line == kSampleClanInviteLine)
        w.Received(0, WriteClanInviteNotice("Kestrel", "Tidewardens"));
    if (line == kSampleClanJoinLine) {
        S_CLAN_MEMBER_FIELDS visitor;
        visitor.id = static_cast<int32_t>(people.visitor);
        visitor.value = 31;
        visitor.byteValue = 2;
        visitor.status = 2;
        visitor.name = SampleClanVisitorName();
        w.Received(0, WriteClanJoinedNotice(visitor));
    }
    // The second talker starts with rank 3 in MemberAt and rises to 2, which the rank names below
    // call officer.
    if (line == kSampleClanPromoteLine)
        w.Received(0, WriteClanRankNotice(8, static_cast<int32_t>(people.talkers[1]), 2));
    if (line == kSampleClanCodeLine)
        w.Received(0, WriteClanNameCodeNotice(SampleClanCodeName(), 3));
    if (line == kSampleClanNameLine)
        w.Received(0, WriteClanNameNotice(SampleClanNoticeName()));
    if (line == kSampleClanLeaveLine)
        w.Received(0, WriteClanValueNotice(10, SampleClanLeavingMember()));
}

void AddClanTexts(SampleTexts& table3, SampleTexts& table4, std::vector<TextIndexRecord>& index)
{
    const SampleTexts texts3 = {
        // The rank names (ranks 1 to 3), which the target inspection also shows for its values.
        {635, u"head"},
        {636, u"officer"},
        {637, u"member"},
        {639, u"Raise %s to officer?"},
        {640, u"Lower %s to member?"},
        {641, u"Hand the clan over to %s?"},
        {642, u"Expel %s from the clan?"},
        {643, u"Leave the clan?"},
        // The clan windows: the invitation notice, the member count and the captions.
        {588, u"You are not in a clan."},
        {638, u"%s invites you into the clan %s."},
        {1049, u"Members: %d of %d"},
        {1470, u"Clan"},
        {1471, u"Show offline members"},
        {1472, u"Refresh"},
        {1473, u"Whisper"},
        {1474, u"Invite"},
        {1475, u"Name"},
        {1476, u"Invite to the clan"},
        {1477, u"Send"},
        {1478, u"Close"},
        {1479, u"Found a clan"},
        {1480, u"Found"},
        {1481, u"Cancel"},
        {1482, u"Level"},
        {1483, u"Rank"},
        {1484, u"Points"},
        {1485, u"Yes"},
        {1486, u"No"},
        {645, u"You founded the clan."},
        {646, u"The clan %s was dissolved."},
        {647, u"%s leads the clan now."},
        {648, u"You lead %s now."},
        {649, u"%s leads %s now."},
        {650, u"%s is now clan %s."},
        {651, u"You are now clan %s."},
        {652, u"%s is now clan %s."},
        {653, u"You are now clan %s."},
        {654, u"%s has left the clan."},
        {655, u"You have left the clan."},
        {656, u"%s was expelled from the clan."},
        {657, u"You left %s."},
        {658, u"You invited %s to the clan."},
        {659, u"Clan notice about %s."},
        {660, u"%s joined the clan."},
        {661, u"You joined %s."},
        {1012, u"Raise rank"},
        {1013, u"Lower rank"},
        {1014, u"Expel member"},
        {1015, u"Hand over"},
        {1025, u"Leave clan"},
        {1461, u"%s is asking after the clan."},
        // The refusals of an invitation. Text 253 is shared: the full table keeps the first text
        // given for it.
        {253, u"No character is selected."},
        {1316, u"You cannot invite yourself."},
        {1317, u"That cannot join a clan."},
    };
    table3.insert(texts3.begin(), texts3.end());
    // Table 4: the clan's refusals, reached through the text index by their message ids.
    const struct {
        // A message id, not a text number: code 1049 here does not clash with text 1049 of table
        // 3, since its text is filed in table 4 as number 1216.
        int32_t code;
        const char16_t* text;
    } codes[] = {
        {1019, u"The clan has no room for another member."},
        {1020, u"You are not in a clan."},
        {1030, u"You do not carry enough money to found a clan."},
        {1031, u"You are in a clan already."},
        {1037, u"Only the clan's head can hand the clan over."},
        {1038, u"You lead the clan already."},
        {1039, u"That member is not online."},
        {1040, u"No clan member has that name."},
        {1041, u"You cannot raise ranks."},
        {1042, u"You cannot raise your own rank."},
        {1043, u"That member is an officer already."},
        {1044, u"No clan member has that name."},
        {1045, u"You cannot lower ranks."},
        {1046, u"You cannot lower your own rank."},
        {1047, u"That member has the lowest rank already."},
        {1048, u"No clan member has that name."},
        {1049, u"You cannot expel yourself."},
        {1050, u"You cannot expel members."},
        {1051, u"No clan member has that name."},
        {1052, u"Officers can expel members only."},
        {1056, u"You are the clan's only member."},
        {1058, u"A name has no spaces."},
    };
    // Texts are numbered by their position from 1200 on: code 1019 gets 1200, 1030 gets 1202 and
    // the last, 1058, gets 1221. A row put in the middle shifts the numbers after it, but text and
    // index record still match because both are written in the same pass. Other table 4 texts have
    // to keep out of this range.
    int32_t number = 1200;
    for (const auto& c : codes) {
        table4.insert({number, c.text});
        index.push_back({c.code, number, 1});
        ++number;
    }
}

} // namespace tools
