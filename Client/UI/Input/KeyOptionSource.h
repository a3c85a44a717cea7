#pragma once
// The bytes of the user option block that the key bindings and the input queue read and write.
// The block itself belongs to the options code; this interface lets the bindings reach it
// without depending on its layout (the options code, or a test, supplies the implementation).
#include <cstdint>

class IKeyOptionSource {
public:
    virtual ~IKeyOptionSource() = default;

    // 1 selects key set B.
    virtual uint8_t GetKeySetOption() const = 0;
    // 1: numpad keys are typing keys in key set B (and stay input-method keys).
    virtual uint8_t GetNumpadOption() const = 0;

    // Pad assignments: eight single input codes for the actions 1, 4, 2, 3, 14, 13, 15, 12.
    virtual uint8_t GetPadSingle(int nIndex) const = 0;
    // Four shared input codes for the action pairs 47/39, 46/42, 46/40, 47/41.
    virtual uint8_t GetPadPair(int nIndex) const = 0;
    // Up to four input codes, one per byte: for actions 45 and 37 (nWhich 0) or action 44 (1).
    virtual uint32_t GetPadSharedWord(int nWhich) const = 0;
    // Up to four input codes, one per byte, for action id 1..179.
    virtual uint32_t GetPadActionWord(int nAction) const = 0;

    // The stored key words of both sets: low half key 1, high half key 2, each half
    // (modifiers << 8) | code.
    virtual void SetStoredKeyWord(int nSet, int nAction, uint32_t uWord) = 0;
};
