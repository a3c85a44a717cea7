#pragma once
// The body-shape tables: per gender and body type 1..4 a pair of dense bone-scale tables (the
// body at size 0 and at size 1) that a model blends by its body size. Owned by the actor task,
// loaded once, shared by all models.
#include "Client/Actor/Models/ModelAttachment.h"
#include "Client/Base/VectorMath.h"
#include "Client/Data/Formats/BodyShapeFile.h"

#include <cstdint>
#include <memory>

class IFileDataManager;


class CBodyShapeTables {
public:
    static constexpr uint32_t kFileBase = 0x01050000u;

    // Each table is read as "BDF", else again as "BDAT"; one that reads in neither form frees
    // them all (false). A file that does not open leaves its slot empty.
    bool Load(IFileDataManager& files);
    void Free();
    // Body type 1..4 with both tables: entries of the first table + 2; else 0.
    int32_t GetEntryCount(int32_t gender, int32_t bodyType) const;
    // Blends the pair by size into buffer (x, y, z, 1 per entry). Bones 32 and 31 (gender 1: 34
    // and 33) keep unit scale in place; their blended vectors go to the buffer's last two
    // entries, named in special {slot A, slot B, bone A, bone B} (-1 where none) so that the
    // model scales those bones after posing.
    void Blend(int32_t gender, int32_t bodyType, float size, S_VECTOR4* buffer, int32_t capacity,
               S_SPECIAL_NODE_SLOTS& special) const;
    // Test and sample-data access: the table id of (gender, body type 1..4, which 0 or 1), 0 for none.
    static int32_t GetTableId(int32_t gender, int32_t bodyType, int32_t which);
    void SetTable(int32_t gender, int32_t bodyType, int32_t which, std::unique_ptr<S_BODY_SHAPE_TABLE> table);
    const S_BODY_SHAPE_TABLE* GetTable(int32_t gender, int32_t bodyType, int32_t which) const;

private:
    std::unique_ptr<S_BODY_SHAPE_TABLE> m_apTables[2][5][2];
};
