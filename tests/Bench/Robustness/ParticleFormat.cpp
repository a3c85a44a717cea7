/*
 * Supplies the "particles" format: effect images assembled from labelled records for groups,
 * templates, programs, forces, fields and emitters, with every whole word open to change. A seed
 * carries the place of its emitter in its mode byte, and the run takes the same offset in words
 * from the low byte of its variant. Each run copies its bytes into a block of one lasting guarded
 * pool, has RunParticleImage work on the copy with that pool, and then frees the block. The pool
 * is shared by all cases, so a run must not keep its block.
 */
#include "RobustnessFormats.h"

#include "GuardedPool.h"

#include "Client/3D_Engine/Effect/Particles/ParticleEmitter.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGroup.h"
#include "Client/3D_Engine/Effect/Particles/ParticleMotion.h"
#include "Client/3D_Engine/Effect/Particles/ParticleProgram.h"
#include "Client/3D_Engine/Effect/Particles/ParticleRotator.h"
#include "Client/3D_Engine/Effect/Particles/VectorField.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Support/ParticleImageRun.h"
#include "tools/DataWriters/Effects/ParticleRecordWriters.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace robust {

namespace {

using namespace tools;

// The seed's mode byte: the offset of its emitter in words (0: the group at 0 alone).
SSeed Seed(uint8_t emitterWords, const std::function<void(CEffectImageBuilder&)>& write)
{
    // Records refer to labels that may be placed further on, so the bytes are taken only from
    // Finish, after the callback has written everything.
    CEffectImageBuilder b;
    write(b);
    SSeed s;
    s.bytes = b.Finish();
    s.mode = emitterWords;
    // Starts at 0, so the first word is altered too. An image of 488 bytes yields 122 fields; a
    // tail shorter than four bytes gets none.
    for (uint32_t o = 0; o + 4 <= s.bytes.size(); o += 4)
        s.fields.push_back({o, 4, false});
    return s;
}

S_PARTICLE_GROUP_DESC Group()
{
    S_PARTICLE_GROUP_DESC d;
    d.nBlockA = 2;
    d.nBlockB = 4;
    d.nFlags = 0x20 | 0x80;
    d.templateLabel = "template";
    d.programLabel = "program";
    // Entries are byte offsets into one particle's record, which Common makes 144 bytes long, so
    // each value must end before 144. World and local position share offset 64.
    d.entries[qel2::PE_VALUE] = 88;
    d.entries[qel2::PE_WORLD_POSITION] = 64;
    d.entries[qel2::PE_LOCAL_POSITION] = 64;
    d.entries[qel2::PE_VELOCITY] = 96;
    d.entries[qel2::PE_MASS] = 112;
    d.entries[qel2::PE_DRAG] = 116;
    d.entries[qel2::PE_SPRING] = 120;
    d.entries[qel2::PE_COLOUR] = 32;
    d.entries[qel2::PE_RED] = 124;
    d.nSeed = 128;
    return d;
}

void Common(CEffectImageBuilder& b)
{
    // Places the two labels that Group refers to, so an image using Group's default labels has to
    // call this as well.
    b.Label("template");
    S_QUAD_TEMPLATE_DESC t;
    t.nRecordSize = 144;
    // Keyed by the same offsets as in Group: 88 is the value entry and 112 the mass, which is set
    // to 1 rather than left at zero.
    t.floats = {{88, 2.0f}, {112, 1.0f}};
    WriteQuadTemplate(b, t);
    b.Label("program");
    WriteParticleProgram(b, {{0, 0}, {1, 1}, {2, 2}, {5, 0}, {10, 0}});
}

// The copy of the group lies in a guarded pool, ending at its no-access page, and so does every
// block the group's preparation takes. Made by the format's preparation, so that the pool is
// measured from the first case on (a replay of one case included).
robust::CGuardedPool& Heap()
{
    // Created by the first call and kept until the process ends.
    static robust::CGuardedPool heap(qel2::kEffectPoolSize);
    return heap;
}

// A child quad group that links to its emitting particle.
void LinkedChild(CEffectImageBuilder& b)
{
    S_PARTICLE_GROUP_DESC c = Group();
    // Own label names keep the child's template and program apart from those of any other group in
    // the same image.
    c.templateLabel = "ctemplate";
    c.programLabel = "cprogram";
    // Offset 136 lies past the seed at 128 and leaves eight bytes to the end of the 144-byte
    // record.
    c.entries[qel2::PE_LINK] = 136;
    c.nLifeFlags = 1 | 0x10;
    b.Label("child");
    WriteParticleGroup(b, c);
    b.Label("ctemplate");
    S_QUAD_TEMPLATE_DESC t;
    t.nRecordSize = 144;
    t.floats = {{88, 0.5f}, {112, 1.0f}};
    WriteQuadTemplate(b, t);
    b.Label("cprogram");
    WriteParticleProgram(b, {{0, 0}, {1, 1}, {4, 0}, {5, 0}});
}

} // namespace

SFormat ParticleFormat()
{
    SFormat f;
    f.name = "particles";
    // A group may hold up to 65535 particles: its preparation takes as much as the program's
    // effect pool (8 MB) gives.
    f.allocBound = qel2::kEffectPoolSize;
    f.seeds.push_back(Seed(0, [](CEffectImageBuilder& b) {
        S_PARTICLE_GROUP_DESC d = Group();
        // The group is written first so that it lies at offset 0, where mode 0 expects it. Its
        // integrator and event labels are placed after the records from Common.
        d.integratorLabel = "mi";
        d.eventLabel = "event";
        WriteParticleGroup(b, d);
        Common(b);
        b.Label("mi");
        // Names three forces, each placed under its own label below: a gravity vector, a drag and
        // a swirl.
        WriteForcesIntegrator(b, {"g", "d", "s"});
        b.Label("g");
        WriteVectorForce(b, qel2::FORCE_GRAVITY, {0, -980, 0, 0});
        b.Label("d");
        WritePlainForce(b, qel2::FORCE_DRAG_STABLE);
        b.Label("s");
        // The provider follows its header directly, with no label between them, so the order of
        // these two calls matters. The swirl is led from the provider to "field", a group that
        // holds the single field "point".
        WriteProviderForceHeader(b, qel2::FORCE_SWIRL);
        WriteListProvider(b, 4, 1, 0, 1, {"field"});
        b.Label("field");
        WriteGroupField(b, qel2::VF_GROUP, "", "", {"point"});
        b.Label("point");
        WriteVectorField(b, qel2::VF_POINT, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1});
        b.Label("event");
        WriteParticleEvent(b, qel2::EVENT_ACTIVATE_INSIDE, 1, S_ATTACH_FRAME_DESC(), IdentityMat44(), qel2::EV_BOX,
                           IdentityMat44(), {2, 2, 2});
    }));
    // Group 320 bytes, template 144, program 24: the emitter at word 122.
    f.seeds.push_back(Seed(122, [](CEffectImageBuilder& b) {
        // The group, template and program ahead of the emitter take 320 + 144 + 24 = 488 bytes,
        // and 488 / 4 = 122. Adding a record or program step before the emitter moves it, and the
        // mode must then change too.
        b.Label("group0");
        WriteParticleGroup(b, Group());
        Common(b);
        S_PARTICLE_EMITTER_DESC e;
        e.group = "group0";
        e.rate = "rate";
        e.life = "life";
        e.nTextureRange = 3;
        WriteParticleEmitter(b, e);
        b.Label("rate");
        WriteParamRecord(b, Const(3.5f));
        b.Label("life");
        WriteParamRecord(b, Const(0.5f));
    }));
    // An emitting group whose particles move, spawn children spread over the step from a box and
    // end when their rates have gone.
    f.seeds.push_back(Seed(0, [](CEffectImageBuilder& b) {
        S_EMITTER_GROUP_DESC d;
        d.common.nBlockA = 1;
        d.common.nBlockB = 4;
        d.common.templateLabel = "etemplate";
        d.common.programLabel = "eprogram";
        // These offsets belong to the emitter template's 368-byte record, not to the 144-byte one.
        // Mass and the second size entry share 352, so the template's 1.0 there serves both.
        d.common.entries[qel2::PE_WORLD_POSITION] = 144;
        d.common.entries[qel2::PE_LOCAL_POSITION] = 144;
        d.common.entries[qel2::PE_VELOCITY] = 336;
        d.common.entries[qel2::PE_MASS] = 352;
        d.common.entries[qel2::PE_SCALAR_SIZE] = 308;
        d.common.entries[qel2::PE_SCALAR_SIZE + 1] = 352;
        d.integratorLabel = "emi";
        d.nLifeFlags = 1 | 0x20;
        // The chain runs from the group through "spawner" to the emitter "target", which emits
        // into "child". Group, spawner and emitter each name the next by label, so renaming one
        // means changing its users as well.
        d.spawnerLabels = {"spawner"};
        d.childLabels = {"child"};
        d.emitterLabels = {"target"};
        WriteEmitterGroup(b, d);
        b.Label("etemplate");
        WriteEmitterTemplate(b, 368, {12.0f}, {{308, 0.6f}, {352, 1.0f}});
        b.Label("eprogram");
        WriteParticleProgram(b, {{0, 2}, {6, 2}, {1, 0}});
        b.Label("emi");
        WriteForcesIntegrator(b, {"eg"});
        b.Label("eg");
        WriteVectorForce(b, qel2::FORCE_CONSTANT, {30, 0, 0, 0});
        b.Label("spawner");
        S_SPAWNER_DESC s;
        s.nFlags = 1 | 0x40;
        // The spawner takes its positions from the volume labelled "box".
        s.sampler = "box";
        s.group = "";
        s.targets = {"target"};
        WriteSpawner(b, s);
        b.Label("box");
        WriteEmitterVolume(b, qel2::EV_BOX, IdentityMat44().data(), {1, 1, 1});
        b.Label("target");
        S_PARTICLE_EMITTER_DESC e;
        e.group = "child";
        e.rate = "one";
        e.nFlags = 0x11;
        WriteParticleEmitter(b, e);
        b.Label("one");
        WriteParamRecord(b, Const(1.0f));
        // Writes the group, template and program behind the "child" label that both the group and
        // the emitter above refer to.
        LinkedChild(b);
    }));
    // A trail with a rotator integrator (rigid body with damping and a scaled torque) and a
    // ribbon beside it through the same kind of records.
    for (const int32_t kind : {4, 6})
        f.seeds.push_back(Seed(0, [kind](CEffectImageBuilder& b) {
            // Kind 4 is the trail and 6 the ribbon. They share every record below and differ in
            // offsets, program steps and record size.
            const bool ribbon = kind == 6;
            S_TRAIL_GROUP_DESC d;
            d.common = Group();
            d.common.nKind = kind;
            d.common.nSeed = -1;
            d.common.templateLabel = "ttemplate";
            d.common.programLabel = "tprogram";
            d.common.integratorLabel = "tmi";
            // Drops the offsets copied from Group, which fit its quad record; only the entries set
            // below remain in use.
            for (int32_t& e : d.common.entries)
                e = -1;
            d.common.entries[qel2::PE_WORLD_POSITION] = ribbon ? 96 : 48;
            d.common.entries[qel2::PE_SCALAR_SIZE] = ribbon ? 124 : 76;
            d.common.entries[qel2::PE_SCALAR_SIZE + 1] = ribbon ? 120 : 72;
            // The rigid-body data starts after a fixed part and four samples: 128 + 32 * 4 = 256
            // for a trail, 224 + 48 * 4 = 416 for a ribbon. The 4 has to agree with nSamples in
            // both the group and the template.
            const uint32_t base = ribbon ? 224 + 48 * 4 : 128 + 32 * 4;
            // For a trail the matrix lies at 256, its inverse at 320, spin at 384, inertia at 400
            // and velocity at 416. The last 16 bytes end at 432, which is the record size base +
            // 176 given to the template.
            d.common.entries[qel2::PE_LOCAL_MATRIX] = int32_t(base);
            d.common.entries[qel2::PE_LOCAL_INVERSE] = int32_t(base + 64);
            d.common.entries[qel2::PE_SPIN] = int32_t(base + 128);
            d.common.entries[qel2::PE_INERTIA] = int32_t(base + 144);
            d.common.entries[qel2::PE_VELOCITY] = int32_t(base + 160);
            d.common.nLifeFlags = 8;
            d.nTrailFlags = 3;
            d.nSamples = 4;
            d.fInterval = 0.05f;
            d.fFade = 2.0f;
            d.fSmoothing = 0.5f;
            WriteTrailGroup(b, d);
            b.Label("ttemplate");
            S_TRAIL_TEMPLATE_DESC t;
            t.nKind = kind;
            t.nSamples = 4;
            t.nRecordSize = base + 176;
            // The last three floats fill the inertia entry with 1, 2 and 3, so the axes differ
            // from each other and none is zero.
            t.floats = {{ribbon ? 152u : 88u, 0.6f}, {base + 144, 1.0f}, {base + 148, 2.0f}, {base + 152, 3.0f}};
            WriteTrailTemplate(b, t);
            b.Label("tprogram");
            WriteParticleProgram(b, {{0, int16_t(ribbon ? 5 : 4)}, {6, 2}, {1, 0}, {16, int16_t(ribbon ? 1 : 0)}});
            b.Label("tmi");
            WriteRotatorIntegrator(b, "rot");
            WriteBehaviourHeader(b, 16, qel2::MI_NONE);
            b.Label("rot");
            // Applies two torques by label, the damping one and the scaled one.
            WriteRigidBodyRotator(b, qel2::PR_RIGID_BODY_GYRO, {"damp", "scaled"});
            b.Label("damp");
            WriteVectorTorque(b, qel2::PT_DAMPING, {0.5f, 0.5f, 0.5f, 0});
            b.Label("scaled");
            // The header gives the offset of the inertia entry as the source of the scale, and the
            // constant torque written straight after it is the one being scaled.
            WriteScaledTorqueHeader(b, int32_t(base + 144));
            WriteVectorTorque(b, qel2::PT_CONSTANT, {0, 1, 0, 0});
        }));
    f.prepare = [](std::string&) {
        Heap();
        return true;
    };
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        using namespace qel2;
        CGuardedPool& heap = Heap();
        // Images above 262144 bytes are passed over with the result untouched.
        if (n > (1u << 18))
            return;
        // Asks for exactly n bytes. Rounding up would leave slack before the no-access page, and a
        // read just past the image would go unnoticed.
        auto* image = static_cast<uint8_t*>(heap.Alloc(uint32_t(n)));
        if (!image)
            return;
        // Frees the image on every way out from here, after RunParticleImage has returned, so the
        // next case finds the pool without it.
        struct SGiveBack {
            CGuardedPool& heap;
            uint8_t* pImage;
            ~SGiveBack() { heap.Free(pImage); }
        } giveBack{heap, image};
        // The work is done on the copy, which leaves the caller's bytes as they were.
        std::memcpy(image, p, n);
        const uint32_t size = uint32_t(n);
        // Turns words into bytes: 122 gives 488, and the largest offset is 255 * 4 = 1020. Zero
        // stands for no emitter, so an emitter cannot be the first record of an image.
        const uint32_t emitterAt = 4u * (variant & 0xFF);
        result.accepted = testing_support::RunParticleImage(image, size, emitterAt, &heap);
    };
    return f;
}

} // namespace robust
