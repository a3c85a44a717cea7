/*
 * Finds one scene-play row by its single key and copies columns 0 and 1; zeros stand for no row.
 */
#include "Client/Data/ScenePlayTable.h"

#include "Client/Data/Formats/DataTable.h"

S_SCENE_PLAY FindScenePlay(const CDataTable* table, int32_t value)
{
    S_SCENE_PLAY play;
    if (!table || table->GetKeyColumnCount() != 1)
        return play;
    const CTableRowRef row = table->FindRow(&value);
    if (!row.IsValid())
        return play;
    play.nEvent = row.GetInt(0);
    play.nKind = row.GetInt(1);
    return play;
}
