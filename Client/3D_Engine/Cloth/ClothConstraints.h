#pragma once
// What shapes a cloth sheet: damped bend, shear and attachment springs built once from the rest
// shape and applied as forces before integration, and chains of inextensible links rebuilt in
// the work buffer every step and projected after integration (positions, then velocities, then
// a hard stretch limit). Also the per-particle normals the springs and the solver read.
//
// The record is checked before anything is built from it (CheckClothRecord): neighbour indices
// lie in [-1, n), every chain start has a link in its direction, and every walk along a row or
// column ends within n particles, so no builder or walk below can leave the arrays or loop.
#include <cstdint>

#include "Client/3D_Engine/Cloth/ClothData.h"
#include "Client/3D_Engine/Cloth/ClothMath.h"
#include "Client/3D_Engine/Math/VectorTypes.h"

namespace qel2 {

struct S_CLOTH_BEND_SPRING {
    int16_t a;   // +0 outer particles
    int16_t b;   // +2
    int16_t mid; // +4 the particle between them
    int16_t pad; // +6
    float k;     // +8 stiffness per unit rest length
    float c;     // +12 damping
};
static_assert(sizeof(S_CLOTH_BEND_SPRING) == 16, "bend spring");

struct S_CLOTH_SHEAR_SPRING {
    int16_t corner;   // +0 the four corners of a grid quad
    int16_t right;    // +2
    int16_t down;     // +4
    int16_t diagonal; // +6
    float fCorner;    // +8 one factor per corner
    float fRight;     // +12
    float fDown;      // +16
    float fDiagonal;  // +20
    float k;          // +24
    float c;          // +28
};
static_assert(sizeof(S_CLOTH_SHEAR_SPRING) == 32, "shear spring");

struct S_CLOTH_ATTACH_SPRING {
    uint16_t pin;   // +0 a pinned particle
    uint16_t free;  // +2 its free neighbour
    uint16_t sideA; // +4 the two particles that span the attachment edge
    uint16_t sideB; // +6
    float k;        // +8
    float c;        // +12
};
static_assert(sizeof(S_CLOTH_ATTACH_SPRING) == 16, "attachment spring");

struct S_CLOTH_CHAIN {
    int32_t linkCount; // +0 at least 1
    int32_t flags;     // +4 bit 0 first particle pinned, bit 1 last particle pinned
    int32_t last;      // +8 the chain's last particle
    int32_t pad;       // +12
    // linkCount S_CLOTH_LINK records follow.
};
static_assert(sizeof(S_CLOTH_CHAIN) == 16, "chain header");

struct S_CLOTH_LINK {
    S_VECTOR4 dir;  // +0  unit direction from start to the next particle
    float error;    // +16 current length minus rest length
    float rest;     // +20
    float coupling; // +24 minus the dot product with the next link's direction
    int32_t start;  // +28 the link's first particle
};
static_assert(sizeof(S_CLOTH_LINK) == 32, "chain link");

constexpr float kClothStiffnessScale = 4900.0f;
// Springs index particles with 16-bit words.
constexpr uint32_t kMaxClothParticles = 32767;

// Every index of the record inside its table and every walk finite (see the header comment).
bool CheckClothRecord(const S_CLOTH_RECORD& record);

// A pair of particles whose current distance the bend and shear springs read. Neighbouring
// springs measure the same pairs (a grid side belongs to up to four springs), so each distinct
// pair is measured once per substep and the springs read the lengths by index.
struct S_CLOTH_SIDE {
    int16_t a;
    int16_t b;
};

struct S_CLOTH_SPRINGS {
    S_CLOTH_BEND_SPRING* bend;
    S_CLOTH_SHEAR_SPRING* shear;
    S_CLOTH_ATTACH_SPRING* attach;
    uint32_t bendCount;
    uint32_t shearCount;
    uint32_t attachCount;
    // Filled by BuildClothSides; null sides leave every spring to measure its own distances.
    S_CLOTH_SIDE* sides;
    uint32_t* bendSides;  // two per bend spring: (mid, a), (mid, b)
    uint32_t* shearSides; // four per shear spring: (right, diagonal), (down, diagonal), (right, corner), (down, corner)
    uint32_t sideCount;
};
// Builds the springs in their order (per free particle: horizontal bend, vertical bend, shear;
// then per pinned particle: the vertical and the horizontal attachment). With null arrays it
// only counts them.
void BuildClothSprings(const S_CLOTH_RECORD& record, S_CLOTH_SPRINGS* springs);

void InitBendSpring(S_CLOTH_BEND_SPRING* spring, int32_t a, int32_t b, int32_t mid, const S_VECTOR4* rest,
                    float stiffness);
void InitShearSpring(S_CLOTH_SHEAR_SPRING* spring, int32_t corner, int32_t right, int32_t down, int32_t diagonal,
                     const S_VECTOR4* rest, float stiffness);
void InitAttachSpring(S_CLOTH_ATTACH_SPRING* spring, int32_t pin, int32_t free, int32_t sideA, int32_t sideB,
                      float k, float c);
// The diagonal corner of the quad at particle i, or -1 when there is no shear spring there.
int32_t FindShearDiagonal(const S_CLOTH_NEIGHBOUR* neighbours, uint32_t n, int32_t i);

void ApplyBendSpring(const S_CLOTH_BEND_SPRING& spring, S_VECTOR4* forces, const S_VECTOR4* positions,
                     const S_VECTOR4* velocities);
void ApplyShearSpring(const S_CLOTH_SHEAR_SPRING& spring, S_VECTOR4* forces, const S_VECTOR4* positions,
                      const S_VECTOR4* velocities);
void ApplyAttachSpring(const S_CLOTH_ATTACH_SPRING& spring, S_VECTOR4* forces, const S_VECTOR4* positions,
                       const S_VECTOR4* velocities, const S_VECTOR4* normals);
// Most distinct sides the springs can have, the room BuildClothSides needs in sides.
inline uint32_t MaxClothSides(const S_CLOTH_SPRINGS& springs) { return 2 * springs.bendCount + 4 * springs.shearCount; }
// Lists the distinct particle pairs of the built bend and shear springs in springs->sides (room
// for MaxClothSides) and each spring's pairs in bendSides and shearSides.
void BuildClothSides(S_CLOTH_SPRINGS* springs);
// Every spring of the set in turn: the bends, then the shears, then the attachments, each as
// the functions above (one call per substep instead of one per spring). With sideLengths (room
// for sideCount floats) and built sides, each side's length is measured once for all springs;
// the results are the same.
void ApplyClothSprings(const S_CLOTH_SPRINGS& springs, S_VECTOR4* forces, const S_VECTOR4* positions,
                       const S_VECTOR4* velocities, const S_VECTOR4* normals, float* sideLengths = nullptr);

// Normals of particles first .. end-1: (P[down] - P[up]) x (P[right] - P[left]) normalised, a
// missing neighbour replaced by the particle itself; a zero cross product gives a zero normal.
void ComputeClothNormals(uint32_t first, uint32_t end, S_VECTOR4* normals, const S_VECTOR4* positions,
                         const S_CLOTH_NEIGHBOUR* neighbours);

// Bytes of all chain records of a checked record, and through rowBytes those of the longest
// chain's row buffer.
uint32_t MeasureClothChains(const S_CLOTH_RECORD& record, uint32_t* rowBytes);
// Write the chain records at out and answer the position just past the last one.
uint8_t* BuildVerticalChains(uint8_t* out, uint32_t count, uint32_t fixedCount, const S_CLOTH_NEIGHBOUR* neighbours,
                             const int32_t* starts);
uint8_t* BuildHorizontalChains(uint8_t* out, uint32_t count, uint32_t fixedCount,
                               const S_CLOTH_NEIGHBOUR* neighbours, const int32_t* starts);
inline S_CLOTH_LINK* ChainLinks(S_CLOTH_CHAIN* chain) { return reinterpret_cast<S_CLOTH_LINK*>(chain + 1); }
inline S_CLOTH_CHAIN* NextChain(S_CLOTH_CHAIN* chain)
{
    return reinterpret_cast<S_CLOTH_CHAIN*>(ChainLinks(chain) + chain->linkCount);
}

void UpdateChainLinks(S_CLOTH_CHAIN* chain, const S_VECTOR4* positions);
void SolveChainPositions(S_CLOTH_CHAIN* chain, S_VECTOR4* positions, S_TRIDIAG_ROW* rows);
void SolveChainVelocities(S_CLOTH_CHAIN* chain, S_VECTOR4* velocities, S_TRIDIAG_ROW* rows);
// limit = stretchLimit - 1; true when a particle moved.
bool LimitChainStretch(S_CLOTH_CHAIN* chain, S_VECTOR4* positions, float limit);

// Chains solved side by side: a group of count chains from first whose particles no two chains
// share (see ClothChainGroupsDisjoint) gives the same results as the chains one after another,
// while the solves of up to kClothChainBatch chains overlap. rows holds kClothChainRowsPerLink x
// longest rows.
constexpr uint32_t kClothChainBatch = 8;
constexpr uint32_t kClothChainRowsPerLink = 16;
// The positions pass of a group: links measured on positions, lengths projected.
S_CLOTH_CHAIN* SolveChainGroupPositions(S_CLOTH_CHAIN* first, uint32_t count, S_VECTOR4* positions,
                                        S_TRIDIAG_ROW* rows, uint32_t longest);
// The velocities pass of a group: links measured on positions, stretching velocities removed,
// then each chain's stretch limited.
S_CLOTH_CHAIN* SolveChainGroupVelocities(S_CLOTH_CHAIN* first, uint32_t count, S_VECTOR4* positions,
                                         S_VECTOR4* velocities, S_TRIDIAG_ROW* rows, uint32_t longest, float limit);
// Whether no particle lies on two vertical chains and none on two horizontal chains of a
// checked record (a particle may lie on one chain of each kind).
bool ClothChainGroupsDisjoint(const S_CLOTH_RECORD& record);

}  // namespace qel2
