#pragma once
// A bump arena of 32-bit words over one block: render queues take their per-frame records from
// it. The word at the cursor always counts the words taken since the last header, so a reader of
// the block can walk it.
#include <cstdint>

struct S_FRAME_ARENA {
    uint32_t* pCursor;   // next free word (holds the running count)
    uint32_t nUsed;      // words taken, the first word included
    uint32_t nCapacity;  // words in the block
};

// Sets the arena over a block of bytes (rounded down to words); the first word is 0. Returns the
// capacity in words; a null block (or one under one word) gives an empty arena and 0.
uint32_t ArenaInit(S_FRAME_ARENA* arena, void* block, uint32_t bytes);
// A 3-word frame header; null when fewer than 3 words are left.
uint32_t* ArenaPushHeader(S_FRAME_ARENA* arena);
// words 32-bit words (zeroed), or null when they do not fit.
void* ArenaTake(S_FRAME_ARENA* arena, uint32_t words);
// Words a record of that many bytes takes.
constexpr uint32_t ArenaWords(uint64_t bytes)
{
    return static_cast<uint32_t>((bytes + 3) / 4);
}
