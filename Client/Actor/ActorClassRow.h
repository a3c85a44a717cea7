#pragma once
// The actor-class rows of data table 0xE4C0FFA5 that time skill effects on an actor: keyed by the
// actor's class byte and 16-bit class sub-id, a value from the skill's row and the kind value of
// the actor's look.
#include <cstdint>

#include "Client/Data/Formats/DataTable.h"

// The class byte and sub-id of an actor of the installed world: characters take them from their
// model, object actors of kinds 4, 6, 7, 9, 10, 13 and 14 have fixed class bytes with sub-id 0.
// False for an unknown actor, another kind, or a character without a model.
bool GetActorClassCode(int32_t actorId, uint8_t& classByte, uint16_t& classSubId);

// The class row of an actor for a value; an invalid reference when the value is 0, the actor has
// no class code or the table has no such row.
CTableRowRef FindActorClassRow(int32_t value, int32_t actorId);

// The row of a registered table keyed by one value; invalid without the table or the row.
CTableRowRef FindRegisteredRow(uint32_t tableId, int32_t key);
