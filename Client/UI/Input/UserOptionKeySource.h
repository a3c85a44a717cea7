#pragma once
// The key bindings' view of the program's user option block (g_UserOptions).
#include "Client/UI/Input/KeyOptionSource.h"

class CUserOptionKeySource : public IKeyOptionSource {
public:
    // Positions inside the block.
    static constexpr int KEY_SET_OPTION = 17;       // option byte: 1 selects key set B
    static constexpr int NUMPAD_OPTION = 18;        // option byte: numpad keys are typing keys in set B
    static constexpr int PAD_SINGLE_FIRST = 5;      // pad record: eight single codes
    static constexpr int PAD_PAIR_FIRST = 13;       // pad record: four shared codes
    static constexpr int PAD_ENTER_WORD = 64;       // pad record: codes of actions 45 and 37
    static constexpr int PAD_ESCAPE_WORD = 68;      // pad record: codes of action 44
    static constexpr int PAD_ACTION_WORDS = 72;     // pad record: one word of codes per action id

    uint8_t GetKeySetOption() const override;
    uint8_t GetNumpadOption() const override;
    uint8_t GetPadSingle(int nIndex) const override;
    uint8_t GetPadPair(int nIndex) const override;
    uint32_t GetPadSharedWord(int nWhich) const override;
    uint32_t GetPadActionWord(int nAction) const override;
    void SetStoredKeyWord(int nSet, int nAction, uint32_t uWord) override;
};

// The source the program's key bindings read.
extern CUserOptionKeySource g_UserOptionKeySource;
