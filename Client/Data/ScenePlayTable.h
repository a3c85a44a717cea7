#pragma once
// The scene-play table (data table 0xCE383613): keyed by a scene-play value, each row names what
// an actor plays for it: column 0 the scene event (an action number), column 1 the kind of the
// effect command sent with it (0 for none). The server sends the values with the scene-play
// notice and the answer to a target-value request.
#include <cstdint>

class CDataTable;

constexpr uint32_t kScenePlayTableId = 0xCE383613u;

struct S_SCENE_PLAY {
    int32_t nEvent = 0;
    int32_t nKind = 0;
};

// The row of `value` in the table: {0, 0} without the table, without that row, or when the table
// is not keyed by one column (its search would read keys the caller never gave).
S_SCENE_PLAY FindScenePlay(const CDataTable* table, int32_t value);
