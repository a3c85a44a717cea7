#pragma once
// Particle setup, release and event programs: numbered operations that prepare a new particle
// from its group's template and the spawn situation, the same list walked backwards to restore a
// particle's spawn-time state, and the event object that tests particles against a volume.
#include "AttachFrame.h"

#include "Client/3D_Engine/Effect/EffectEmitterVolume.h"
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdint>

namespace qel2 {

class CEffectContainer;
struct S_FRAME_SEQUENCER;
struct S_PARTICLE_EMITTER;
struct S_PARTICLE_GROUP;

enum EParticleSetupOp : int16_t {
    SETUP_ITEM, SETUP_PLACE, SETUP_VELOCITY, SETUP_SPIN, SETUP_LINK_SOURCE, SETUP_EMITTER_VALUE, SETUP_SCALE,
    SETUP_SCALE_PIVOT, SETUP_SCALE_INERTIA, SETUP_SCALE_PIVOT_INERTIA, SETUP_COLOUR_FLOATS, SETUP_EMITTER_COLOUR,
    SETUP_COPY_INVERSE, SETUP_COPY_MATRIX, SETUP_COPY_VECTOR, SETUP_COPY_WORD, SETUP_KIND_STATE, kParticleSetupOpCount
};

// The entry that keeps the spawn-time copy of entry n, or -1.
extern const int32_t PropertyPartnerTable[56];

// Property entries the operations name.
enum EPropertyEntry : int32_t {
    PE_COLOUR = 1, PE_NOISE_TIME = 3, PE_VALUE = 4, PE_WORLD_MATRIX = 5, PE_WORLD_POSITION = 6, PE_LOCAL_MATRIX = 7,
    PE_LOCAL_INVERSE = 8, PE_LOCAL_POSITION = 9, PE_VELOCITY = 10, PE_SPIN = 11, PE_SPAWN_FRAME = 12,
    PE_SPAWN_INVERSE = 13, PE_SIZE = 14, PE_PIVOT = 15, PE_INERTIA = 16, PE_LINK = 26, PE_MASS = 27, PE_DRAG = 28,
    PE_SPRING = 29, PE_SCALAR_SIZE = 30, PE_RED = 33, PE_ANGLE = 37
};

// Bytes of the link entry: a full address of the source's frame.
constexpr uint32_t kLinkEntryBytes = 8;

struct S_SPAWN_FRAME {
    S_PARTICLE_EMITTER* emitter;
    const S_MATRIX44* matrix;     // M
    const S_VECTOR4* position;    // P
    S_ATTACH_FRAME* source;       // S, or null
};

// The source frame a particle links to, or null (entry 26 absent or empty).
S_ATTACH_FRAME* ParticleLink(const S_PARTICLE_GROUP* group, const uint8_t* particle);

void RunSetupProgram(const uint8_t* program, S_PARTICLE_GROUP* group, uint8_t* particle, const S_SPAWN_FRAME& frame);
void RunReleaseProgram(const uint8_t* program, S_PARTICLE_GROUP* group, uint8_t* particle);

// A quad group's setup program made ready for one emitter, for runs of many particles: each
// operation with the particle and template offsets it uses and the emitter's value records
// looked up once (a constant record read once), and the record words no operation writes, which
// alone are cleared before the operations run. It gives the same particle, with the same draws in
// the same order, as the program run operation by operation. Operations it has no short form for
// run as they do there, and then the whole record is cleared first as there. Valid while the
// group's and the emitter's records keep their links (the whole emission).
constexpr int32_t kMaxPreparedSteps = 24;
constexpr int32_t kMaxPreparedClears = 32;

struct S_PREPARED_STEP {
    uint8_t nKind;              // EPreparedStepKind (ParticleProgram.cpp)
    uint8_t nFlags;
    int16_t nOp;                // the operation and argument of a step run as the program does
    int16_t nArg;
    int16_t nCount;             // scalar sizes: how many
    int32_t anAt[3];            // particle offsets written
    int32_t anFrom[3];          // template offsets read
    const uint32_t* pStream;            // the emitter's value record, null for the fixed value
    float fValue;
    const S_EMITTER_VOLUME* pVolume;    // velocity: the emitter's velocity volume, or null
    const uint32_t* apColour[4];        // colour scales of an item (null: scale 1)
};

// Velocities of particles set up but not yet worked out: a sphere-surface velocity volume's
// draws are taken in the program's order and the points of many particles worked out together
// (their trigonometry then overlaps), before anything reads the particles.
constexpr int32_t kVelocityBatch = 32;
struct S_PENDING_VELOCITY {
    uint8_t* pField;                // the particle's velocity entry
    const S_EMITTER_VOLUME* pVolume;
    float afDraws[2];
    S_VECTOR4 inherited;
    float fScale;
    int32_t nArg;                   // the operation's argument: which frames turn the velocity
    bool bSource;                   // turned by the source's matrix too
    float afSpawn[3][3];            // the upper rows of the spawn matrix and the source's matrix
    float afSource[3][3];
};
struct S_VELOCITY_BATCH {
    int32_t nCount = 0;
    S_PENDING_VELOCITY entries[kVelocityBatch];
    // Works out and writes every pending velocity.
    void Finish();
};

struct S_PREPARED_SETUP {
    S_PARTICLE_GROUP* pGroup = nullptr;     // null: nothing prepared, the program runs itself
    S_PARTICLE_EMITTER* pEmitter = nullptr;
    const uint8_t* pTemplate = nullptr;
    const S_FRAME_SEQUENCER* pSequencer = nullptr;
    uint32_t nRecordSize = 0;
    int32_t nLinkEntry = -1;
    int32_t nStepCount = 0;
    // Words to clear before the operations, or -1 to clear the whole record after the pool's part.
    int32_t nClearCount = -1;
    // The first update runs inline when the group has no animators, integrator or event.
    bool bPlainUpdate = false;
    uint32_t nFrameState = 0;
    // Where the velocity step may leave its velocity to be worked out later, or null.
    S_VELOCITY_BATCH* pBatch = nullptr;
    S_PREPARED_STEP steps[kMaxPreparedSteps];
    uint16_t anClear[kMaxPreparedClears];
};

// Prepares the group's program for particles of this emitter (emitter may be null); false (the
// setup left empty) for the kinds other than the quads, a program longer than the steps above,
// or a group without a template.
// batch (may be null) takes the velocities the setup leaves to be worked out later: only the
// velocity of a group whose first update does not read it, in bytes no other step writes.
bool PrepareSetupProgram(S_PREPARED_SETUP* setup, S_PARTICLE_GROUP* group, S_PARTICLE_EMITTER* emitter,
                         S_VELOCITY_BATCH* batch = nullptr);
// Clears the particle's words as the setup says (the pool's part excepted) and its link entry,
// then runs the steps.
void RunPreparedSetup(const S_PREPARED_SETUP& setup, uint8_t* particle, const S_SPAWN_FRAME& frame);

// Checks a program at image + offset for a group (its kind, record size, entries and template):
// operations and arguments inside their tables, partners present, every entry an operation
// writes or reads present and inside the record, template reads inside the template. Returns
// the program's size in bytes, 0 to refuse.
uint32_t ValidateParticleProgram(const uint8_t* image, uint32_t imageSize, uint32_t offset,
                                 const S_PARTICLE_GROUP& group);

enum EParticleEventKind : int32_t {
    EVENT_KILL_OUTSIDE, EVENT_FLAG0_INSIDE, EVENT_FLAG1_INSIDE, EVENT_ACTIVATE_INSIDE, kParticleEventKindCount
};

struct S_PARTICLE_EVENT {
    int32_t nSize;            // +0x00 not read
    int32_t nKind;            // +0x04 0..3
    uint32_t nCounterMask;    // +0x08 0 = every update
    int32_t nReserved;        // +0x0C
    S_ATTACH_FRAME frame;     // +0x10
    S_MATRIX44 toVolume;      // +0x100 frame space to volume space
    S_MATRIX44 worldToVolume; // +0x140 run time
    // +0x180 S_EMITTER_VOLUME

    S_EMITTER_VOLUME* Volume() { return reinterpret_cast<S_EMITTER_VOLUME*>(this + 1); }
    void Reset(const CEffectContainer* attachment);
    void Update(const CEffectContainer* attachment, float dt);
    void Observe(S_PARTICLE_GROUP* group, uint8_t* particle);
};
static_assert(sizeof(S_PARTICLE_EVENT) == 0x180, "event header before its volume");

// Checks an event object for a group. Returns its size, 0 to refuse.
uint32_t ValidateParticleEvent(const uint8_t* image, uint32_t imageSize, uint32_t offset,
                               const S_PARTICLE_GROUP& group);

// Whether entry n of the group is present and holds bytes inside the particle record.
bool EntryFits(const S_PARTICLE_GROUP& group, uint32_t recordSize, int32_t n, uint32_t bytes);

} // namespace qel2
