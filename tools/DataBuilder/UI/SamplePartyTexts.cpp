/*
 * Merges the party's wording into text tables the caller is still collecting. The info lines go
 * into table 3 as one block, while each result code gets a numbered text in table 4 and an index
 * record leading from the code to that number. The caller owns both tables and the index, and
 * writes them out after the other contributors have added theirs.
 */
#include "tools/DataBuilder/UI/SamplePartyTexts.h"

namespace tools {

namespace {

const SampleTexts kPartyTexts3 = {
    {23, u"%s invites you to join a party."},
    {25, u"You invited %s to the party."},
    {26, u"You withdrew the invitation to %s."},
    {38, u"You joined %s's party."},
    {39, u"%s joined the party."},
    {40, u"You declined %s's invitation."},
    {41, u"%s declined the invitation."},
    {42, u"You left the party."},
    {43, u"%s left the party."},
    {44, u"You were removed from the party."},
    {45, u"%s was removed from the party."},
    {46, u"You lead the party now."},
    {47, u"%s leads the party now."},
    {48, u"You formed a party."},
    {49, u"The party was dissolved."},
    {379, u"Lv %d"},
    {508, u"Someone"},
    {536, u"%s, channel %d"},
    {1350, u"Withdraw the invitation to %s?"},
    {1351, u"Make %s the party leader?"},
    {1352, u"Leave the party?"},
    {1353, u"Remove %s from the party?"},
    {1397, u"Withdraw invitation"},
    {1398, u"Leave party"},
    {1399, u"Change leader"},
    {1400, u"Remove member"},
};

// The party's result codes 2404 to 2420 and the texts of table 4 they name.
struct S_PARTY_ERROR
{
    int32_t code;
    const char16_t* text;
};
const S_PARTY_ERROR kPartyErrors[] = {
    {2404, u"That player has been invited already."},
    {2405, u"That player is in your party already."},
    {2407, u"You are not in a party."},
    {2408, u"Only the party leader can do that."},
    {2409, u"The party has no room for another member."},
    {2412, u"You cannot invite yourself."},
    {2416, u"That character cannot join a party."},
    {2419, u"No party member has that name."},
    {2420, u"That cannot be done in a raid."},
};
constexpr int32_t kFirstErrorText = 900;

} // namespace

void AddPartyTexts(SampleTexts& table3, SampleTexts& table4, std::vector<TextIndexRecord>& index)
{
    // A map insert skips ids that are already present, so a text added by an earlier contributor
    // wins over the one here.
    table3.insert(kPartyTexts3.begin(), kPartyTexts3.end());
    for (const S_PARTY_ERROR& error : kPartyErrors) {
        // The text number keeps the code's distance from 2404: code 2404 gets 900, 2412 gets 908
        // and 2420 gets 916. Codes without a row, such as 2406, leave their number (902) unfilled
        // here, so adding a row later moves no other text.
        const int32_t number = kFirstErrorText + (error.code - 2404);
        table4.insert({number, error.text});
        TextIndexRecord record;
        record.messageId = error.code;
        record.textNumber = number;
        record.kind = 3;
        index.push_back(record);
    }
}

} // namespace tools
