#pragma once
// An option block for tests: the key bindings' option bytes in plain fields.
#include "Client/UI/Input/KeyOptionSource.h"

#include <cstring>

class CFakeKeyOptions : public IKeyOptionSource {
public:
    uint8_t keySet = 0;
    uint8_t numpad = 0;
    uint8_t padSingle[8] = {};
    uint8_t padPair[4] = {};
    uint32_t padShared[2] = {};
    uint32_t padAction[180] = {};
    uint32_t stored[2][180] = {};

    uint8_t GetKeySetOption() const override { return keySet; }
    uint8_t GetNumpadOption() const override { return numpad; }
    uint8_t GetPadSingle(int i) const override { return padSingle[i]; }
    uint8_t GetPadPair(int i) const override { return padPair[i]; }
    uint32_t GetPadSharedWord(int i) const override { return padShared[i]; }
    uint32_t GetPadActionWord(int a) const override { return padAction[a]; }
    void SetStoredKeyWord(int s, int a, uint32_t w) override { stored[s][a] = w; }
};
