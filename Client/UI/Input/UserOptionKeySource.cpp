/*
 * Serves key and pad settings directly from the global g_UserOptions block and keeps no copy, so a
 * change to the block shows at the next call. Pad reads pass through two bounds-checked helpers
 * that return 0 outside the record, and the setter ignores an unknown set or action.
 */
#include "Client/UI/Input/UserOptionKeySource.h"

#include "Client/Data/UserOptions.h"

#include <cstring>

CUserOptionKeySource g_UserOptionKeySource;

namespace {
uint32_t ReadPadWord(int nOffset)
{
    // All four bytes must fit, not just the first.
    if (nOffset < 0 || nOffset + 4 > kPadAssignSize)
        return 0;
    uint32_t u = 0;
    // Copied bytewise because PadAssign is a byte array and the offset need not be aligned.
    std::memcpy(&u, g_UserOptions.PadAssign + nOffset, sizeof(u));
    return u;
}

uint8_t ReadPadByte(int nOffset)
{
    return (nOffset >= 0 && nOffset < kPadAssignSize) ? g_UserOptions.PadAssign[nOffset] : 0;
}
} // namespace

uint8_t CUserOptionKeySource::GetKeySetOption() const { return g_UserOptions.OptionBytes[KEY_SET_OPTION]; }
uint8_t CUserOptionKeySource::GetNumpadOption() const { return g_UserOptions.OptionBytes[NUMPAD_OPTION]; }

uint8_t CUserOptionKeySource::GetPadSingle(int nIndex) const
{
    return (nIndex >= 0 && nIndex < 8) ? ReadPadByte(PAD_SINGLE_FIRST + nIndex) : 0;
}

uint8_t CUserOptionKeySource::GetPadPair(int nIndex) const
{
    return (nIndex >= 0 && nIndex < 4) ? ReadPadByte(PAD_PAIR_FIRST + nIndex) : 0;
}

uint32_t CUserOptionKeySource::GetPadSharedWord(int nWhich) const
{
    if (nWhich == 0) return ReadPadWord(PAD_ENTER_WORD);
    if (nWhich == 1) return ReadPadWord(PAD_ESCAPE_WORD);
    return 0;
}

uint32_t CUserOptionKeySource::GetPadActionWord(int nAction) const
{
    // One word of up to four codes per action id; 72 + 4 x 180 fills the 792-byte record exactly.
    if (nAction < 1 || nAction >= kKeyWordCount)
        return 0;
    // Action 45 reads at 72 + 4 x 45 = 252.
    return ReadPadWord(PAD_ACTION_WORDS + 4 * nAction);
}

void CUserOptionKeySource::SetStoredKeyWord(int nSet, int nAction, uint32_t uWord)
{
    // Action 0 is accepted here, whereas GetPadActionWord starts at 1.
    if (nAction < 0 || nAction >= kKeyWordCount)
        return;
    if (nSet == 0)
        g_UserOptions.KeyWords1[nAction] = uWord;
    else if (nSet == 1)
        g_UserOptions.KeyWords2[nAction] = uWord;
}
