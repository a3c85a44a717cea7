#pragma once
// Walks the words of one parameter-stream expression without evaluating it: with checking on,
// it proves a stream safe to evaluate (the load-time check); with checking off, it only finds
// where a trusted expression ends (the evaluator steps over expressions it must not run).
#include "EffectExpression.h"

#include <cstdint>

namespace qel2 {

// A context of unknown size: its loads are checked when they run.
constexpr uint32_t kEvalUnknownContext = 0xFFFFFFFFu;

struct S_STREAM_WALK {
    const uint8_t* image = nullptr;
    uint64_t size = 0;     // bytes of the image (checked walks)
    uint64_t pos = 0;      // byte offset of the next word
    bool checked = true;
};

// Walks one expression of the type from walk.pos; false when a checked walk finds a fault.
bool WalkEffectStream(S_STREAM_WALK& walk, EEvalType type, uint32_t contextSize, uint32_t depth);

// The word after the trusted expression of the type starting at cursor.
const uint32_t* SkipEffectExpression(const uint32_t* cursor, EEvalType type);

} // namespace qel2
