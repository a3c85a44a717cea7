/*
 * Holds a pair of body shape tables for each gender and body type and mixes the two by a size
 * value into per-bone scales. Load, or SetTable for single entries, has to fill the tables before
 * Blend or GetEntryCount give a result. Both tables of a pair must be present, and the caller's
 * buffer needs two entries more than the table for the bones that are scaled separately.
 */
#include "Client/Actor/Looks/BodyShapeTables.h"

#include "Client/Data/Files/IFileDataManager.h"

namespace {
// Table ids by gender and body type 1..4: (size 0, size 1).
constexpr int32_t kTableIds[2][4][2] = {
    {{15, 16}, {11, 12}, {13, 14}, {9, 10}},
    {{7, 8}, {1, 2}, {5, 6}, {3, 4}},
};
// The bones whose scale is applied after posing, by gender: (bone A, bone B).
constexpr int32_t kSpecialBones[2][2] = {{32, 31}, {34, 33}};

bool Valid(int32_t gender, int32_t bodyType)
{
    // Body types count from 1. The id table is indexed with bodyType - 1, but m_apTables with
    // bodyType itself, so mixing up the two conventions picks a neighbour's table.
    return (gender == 0 || gender == 1) && bodyType >= 1 && bodyType <= 4;
}

std::unique_ptr<S_BODY_SHAPE_TABLE> ReadOne(IFileDataManager& files, uint32_t id, int32_t gender, bool& failed)
{
    CSizedInputStream* stream = files.Open(id);
    // A file that cannot be opened at this point is not a failure: the table just stays null and
    // loading goes on.
    if (!stream)
        return nullptr;
    std::unique_ptr<S_BODY_SHAPE_TABLE> table = ReadBdfTable(*stream);
    files.Close(stream);
    if (table)
        return table;
    // The first reader has already consumed part of the stream, so the file is opened afresh for
    // the other format. From here on, a failed open or conversion fails the whole load.
    stream = files.Open(id);
    if (!stream) {
        failed = true;
        return nullptr;
    }
    table = ConvertBdatTable(*stream, gender);
    files.Close(stream);
    if (!table)
        failed = true;
    return table;
}
} // namespace

int32_t CBodyShapeTables::GetTableId(int32_t gender, int32_t bodyType, int32_t which)
{
    if (!Valid(gender, bodyType) || (which != 0 && which != 1))
        return 0;
    // Gender 0, body type 3 and which 1 read [0][2][1], which is 14; 0 is kept for invalid
    // arguments.
    return kTableIds[gender][bodyType - 1][which];
}

bool CBodyShapeTables::Load(IFileDataManager& files)
{
    // Old tables go first, so a load that fails leaves none rather than a mix of old and new.
    Free();
    for (int32_t g = 0; g < 2; ++g) {
        for (int32_t t = 1; t <= 4; ++t) {
            for (int32_t w = 0; w < 2; ++w) {
                const int32_t id = GetTableId(g, t, w);
                if (id == 0)
                    continue;
                bool failed = false;
                m_apTables[g][t][w] = ReadOne(files, kFileBase + static_cast<uint32_t>(id), g, failed);
                if (failed) {
                    Free();
                    return false;
                }
            }
        }
    }
    return true;
}

void CBodyShapeTables::Free()
{
    for (auto& gender : m_apTables)
        for (auto& type : gender)
            for (auto& table : type)
                table.reset();
}

void CBodyShapeTables::SetTable(int32_t gender, int32_t bodyType, int32_t which,
                                std::unique_ptr<S_BODY_SHAPE_TABLE> table)
{
    // The table is taken by value, so one passed with invalid indices is destroyed on return.
    if (Valid(gender, bodyType) && (which == 0 || which == 1))
        m_apTables[gender][bodyType][which] = std::move(table);
}

const S_BODY_SHAPE_TABLE* CBodyShapeTables::GetTable(int32_t gender, int32_t bodyType, int32_t which) const
{
    if (!Valid(gender, bodyType) || (which != 0 && which != 1))
        return nullptr;
    return m_apTables[gender][bodyType][which].get();
}

int32_t CBodyShapeTables::GetEntryCount(int32_t gender, int32_t bodyType) const
{
    const S_BODY_SHAPE_TABLE* first = GetTable(gender, bodyType, 0);
    const S_BODY_SHAPE_TABLE* second = GetTable(gender, bodyType, 1);
    if (!first || !second)
        return 0;
    // The two extra entries are the room Blend needs for the moved bones.
    return first->GetCount() + 2;
}

void CBodyShapeTables::Blend(int32_t gender, int32_t bodyType, float size, S_VECTOR4* buffer, int32_t capacity,
                             S_SPECIAL_NODE_SLOTS& special) const
{
    // Reset before any early return, so the caller reads -1 for a bone that was not moved.
    special = S_SPECIAL_NODE_SLOTS{{-1, -1}, {-1, -1}};
    const S_BODY_SHAPE_TABLE* first = GetTable(gender, bodyType, 0);
    const S_BODY_SHAPE_TABLE* second = GetTable(gender, bodyType, 1);
    if (!first || !second || !buffer)
        return;
    const int32_t count = first->GetCount();
    if (count == second->GetCount() && capacity >= count) {
        for (int32_t i = 0; i < count; ++i) {
            float a[4], b[4];
            first->GetEntry(i, a);
            second->GetEntry(i, b);
            // Size 0 gives the first table and size 1 the second; 0.25 between 2 and 4 gives 2.5.
            // The size is not clamped, so values outside 0 to 1 extrapolate.
            buffer[i] = {a[0] * (1.0f - size) + b[0] * size, a[1] * (1.0f - size) + b[1] * size,
                         a[2] * (1.0f - size) + b[2] * size, 1.0f};
        }
    }
    // The two bones are moved to the last two entries of the buffer and keep unit scale in
    // place; the buffer must have those two entries beyond the table's, as a shorter one has no
    // room for them and the moved slots would land on table entries or before the buffer.
    if (capacity < count + 2)
        return;
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t bone = kSpecialBones[gender][k];
        if (count <= bone)
            continue;
        // Slots are counted from the end of the buffer, not of the table. For gender 0 with 40
        // entries and capacity 42, bone 32 goes to slot 40 and bone 31 to 41; with only 32
        // entries, bone 32 does not exist and is skipped.
        const int32_t slot = capacity - 2 + k;
        buffer[slot] = {buffer[bone].x, buffer[bone].y, buffer[bone].z, 1.0f};
        buffer[bone].x = buffer[bone].y = buffer[bone].z = 1.0f;
        special.anSlot[k] = slot;
        special.anNode[k] = bone;
    }
}
