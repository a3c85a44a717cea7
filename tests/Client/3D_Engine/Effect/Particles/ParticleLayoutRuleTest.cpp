// The layout rule of particle records at load: the words the run follows as links (a particle's
// pool links at +0..15, its link entry, the slots relative animators read) never share a byte
// with what the run writes as data (entries at their widths, the kind's fixed fields, animator
// targets), and the records a group reaches share no bytes. A table of hand-made images, each
// breaking the rule once, is refused; the conforming one passes. A live list that runs in a
// circle is walked no further than its block's capacity.
#include "ParticleFixture.h"

#include "Client/3D_Engine/Effect/EffectEmitterVolume.h"
#include "Client/3D_Engine/Effect/EffectFieldWeight.h"
#include "Client/3D_Engine/Effect/EffectPropertyAnimator.h"
#include "Client/3D_Engine/Effect/Particles/ParticleRotator.h"
#include "tools/DataWriters/Effects/EffectStreamAssembler.h"

namespace CALYXO_TEST_FILE {

using namespace particles_test;

namespace {

// A quad particle of 144 bytes: the fixture's fields, and room for a link entry at 128.
constexpr uint32_t kLinkedRecord = 144;
constexpr int32_t kLinkAt = 128;

struct SLayout {
    tools::S_PARTICLE_GROUP_DESC group = QuadGroup();
    // Animators of the group, each {kind, target}; kind 24 reads its target slot as a link and
    // wraps a stream animator.
    std::vector<std::pair<int32_t, int32_t>> animators = {{PA_EXPR, kSpringAt}};
    bool integratorOverAnimator = false;
};

std::vector<uint8_t> Build(const SLayout& s)
{
    CParticleImage img;
    tools::S_PARTICLE_GROUP_DESC d = s.group;
    for (size_t i = 0; i < s.animators.size(); ++i)
        d.animatorLabels.push_back("animator" + std::to_string(i));
    if (s.integratorOverAnimator)
        d.integratorLabel = "animator0";
    tools::S_QUAD_TEMPLATE_DESC t = QuadTemplate();
    t.nRecordSize = kLinkedRecord;
    QuadImage(img, d, {{SETUP_ITEM, 0}, {SETUP_PLACE, 1}}, t);
    for (size_t i = 0; i < s.animators.size(); ++i) {
        img.At("animator" + std::to_string(i));
        if (s.animators[i].first == PA_RELATIVE) {
            tools::WriteAnimatorHeader(img.b, PA_RELATIVE, s.animators[i].second);
            tools::WriteStreamAnimator(img.b, PA_EXPR, 0, tools::Const(1.0f));
        } else {
            tools::WriteStreamAnimator(img.b, s.animators[i].first, s.animators[i].second, tools::Const(1.0f));
        }
    }
    return img.Bytes();
}

uint32_t Check(const SLayout& s)
{
    const std::vector<uint8_t> bytes = Build(s);
    return bytes.empty() ? 0 : ParticleGroup::Validate(bytes.data(), uint32_t(bytes.size()), 0);
}

struct SCase {
    const char* name;
    std::function<void(SLayout&)> change;
};

const SCase kRefused[] = {
    // Write targets on link words.
    {"animator writing the previous-particle link",
     [](SLayout& s) {
         s.animators = {{PA_EXPR, 8}};
     }},
    {"animator writing across the state and the previous link",
     [](SLayout& s) {
         s.animators = {{PA_EXPR, 5}};
     }},
    {"animator writing the link entry",
     [](SLayout& s) {
         s.group.entries[PE_LINK] = kLinkAt;
         s.animators = {{PA_EXPR, kLinkAt + 4}};
     }},
    {"velocity entry reaching into the link entry",
     [](SLayout& s) {
         s.group.entries[PE_LINK] = kLinkAt;
         s.group.entries[PE_VELOCITY] = kLinkAt - 8;
     }},
    {"mass entry on the link entry",
     [](SLayout& s) {
         s.group.entries[PE_LINK] = kLinkAt;
         s.group.entries[PE_MASS] = kLinkAt;
     }},
    {"seed on the link entry",
     [](SLayout& s) {
         s.group.entries[PE_LINK] = kLinkAt;
         s.group.nSeed = kLinkAt + 4;
     }},
    {"animator writing the slot a relative animator follows",
     [](SLayout& s) {
         s.animators = {{PA_RELATIVE, kDragAt}, {PA_EXPR, kDragAt}};
     }},
    {"entry on the slot a relative animator follows",
     [](SLayout& s) {
         s.animators = {{PA_RELATIVE, kMassAt}};
     }},
    // Links into written ranges.
    {"link entry in the frame state the kind writes", [](SLayout& s) { s.group.entries[PE_LINK] = 80; }},
    {"link entry over the world position", [](SLayout& s) { s.group.entries[PE_LINK] = 64; }},
    {"vector entry leaving the record", [](SLayout& s) { s.group.entries[PE_VELOCITY] = kLinkedRecord - 4; }},
    // Records that share bytes: the integrator laid over an animator the run activates.
    {"integrator laid over an animator", [](SLayout& s) { s.integratorOverAnimator = true; }},
};

} // namespace

TEST(ParticleLayoutRule, AConformingRecordWithALinkEntryIsAccepted)
{
    SLayout s;
    s.group.entries[PE_LINK] = kLinkAt;
    s.animators = {{PA_EXPR, kSpringAt}, {PA_RELATIVE, kLinkAt + 8}};
    s.group.nSeed = kSeedAt;
    EXPECT_NE(Check(s), 0u);
    EXPECT_NE(Check(SLayout()), 0u);
}

TEST(ParticleLayoutRule, WritesOnLinksAndLinksIntoWrittenRangesAreRefused)
{
    for (const SCase& c : kRefused) {
        SCOPED_TRACE(c.name);
        SLayout s;
        c.change(s);
        EXPECT_EQ(Check(s), 0u);
    }
}

TEST(ParticleLayoutRule, ACyclicLiveListIsWalkedAtMostTheBlocksCapacity)
{
    CParticleImage img;
    QuadImage(img, QuadGroup(), {{SETUP_ITEM, 0}, {SETUP_PLACE, 1}});
    SLoaded l;
    Load(l, img);
    ASSERT_TRUE(l.ok);
    S_PARTICLE_GROUP* g = l.Group();
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(ParticleGroup::EmitParticle(g, nullptr, Identity(), {0, 0, 0, 1}, nullptr, 0.0f), nullptr);
    const std::vector<uint8_t*> live = Live(g);
    ASSERT_EQ(live.size(), 3u);
    const uint32_t capacity = g->FirstBlock()->nCapacity;
    ASSERT_GT(capacity, 3u);
    // The last particle's next link back to the first: the list runs in a circle.
    ASSERT_TRUE(RefSet(reinterpret_cast<S_PARTICLE_LINKS*>(live.back())->nNext, live.front()));
    EXPECT_EQ(ParticleGroup::LiveParticles(g, nullptr, 0), capacity);
    // The update's own walk ends as well.
    ParticleGroup::Update(g, 1.0f / 60.0f, true, nullptr);
    EXPECT_EQ(ParticleGroup::LiveParticles(g, nullptr, 0), capacity);
    ParticleGroup::Release(g);
}

TEST(ParticleLayoutRule, FieldAnimatorsWriteParametersButNotTheFieldsCountsOrLinks)
{
    const struct {
        const char* name;
        int32_t target;
        bool accepted;
    } cases[] = {
        {"the field's time", 0x10, true},
        {"a parameter", 0x20, true},
        {"the kind", 0x04, false},
        {"the animator count", 0x14, false},
        {"the animator table link", 0x18, false},
        {"the weight link", 0x1C, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CEffectImageBuilder b;
        b.Label("field");
        tools::WriteVectorField(b, VF_CONSTANT, {1, 0, 0, 0, 1, 0, 0, 0}, "", {"animator"});
        b.Label("animator");
        tools::WriteStreamAnimator(b, PA_EXPR, c.target, tools::Const(1.0f));
        const std::vector<uint8_t> bytes = b.Finish();
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(ValidateVectorField(bytes.data(), uint32_t(bytes.size()), 0) != 0, c.accepted);
    }
}

namespace {

// Records below what the group reaches directly: a group (or the emitter feeding it) whose
// nested records are written apart passes; laying one of them over a neighbour is refused. A
// record with a size word is stretched over the record after it; a fixed-size one is reached a
// second time at its vector (+16), where zeros and the next record's header read as a record of
// the same kind.
struct SNested {
    tools::S_PARTICLE_GROUP_DESC group = QuadGroup();
    tools::S_QUAD_TEMPLATE_DESC tmpl = QuadTemplate();
    std::function<void(CEffectImageBuilder&)> extra;
    bool emitter = false;   // checked through an emitter at the label "emitter"
};

// Adds `by` to the size word at the start of the record at label.
void Stretch(CEffectImageBuilder& b, const std::string& label, uint32_t by, size_t end)
{
    size_t at = 0;
    ASSERT_TRUE(b.FindLabel(label, &at)) << label;
    b.PatchU32(at, uint32_t(end - at) + by);
}

// A force or torque of 0x20 bytes whose vector of zeros is labelled "<label>.tail".
void PaddedVectorRecord(CEffectImageBuilder& b, const std::string& label, int32_t kind)
{
    b.Label(label);
    tools::WriteBehaviourHeader(b, 0x20, kind);
    b.Label(label + ".tail");
    const float zeros[4] = {};
    b.Floats(zeros, 4);
}

// The rotation fields a rigid-body rotator needs, after the quad fields.
void WithRotation(SNested& n)
{
    n.tmpl.nRecordSize = 288;
    n.group.entries[PE_LOCAL_MATRIX] = 128;
    n.group.entries[PE_LOCAL_INVERSE] = 192;
    n.group.entries[PE_SPIN] = 256;
    n.group.entries[PE_INERTIA] = 272;
    n.group.integratorLabel = "mi";
}

void RotatorIntegrator(CEffectImageBuilder& b)
{
    b.Label("mi");
    tools::WriteRotatorIntegrator(b, "rot");
    tools::WriteBehaviourHeader(b, 16, MI_NONE);
}

// A field force whose provider links one field.
void FieldForce(SNested& n, const std::string& field)
{
    n.group.integratorLabel = "mi";
    n.extra = [field, rest = n.extra](CEffectImageBuilder& b) {
        b.Label("mi");
        tools::WriteForcesIntegrator(b, {"force"});
        b.Label("force");
        tools::WriteProviderForceHeader(b, FORCE_FIELD);
        tools::WriteFieldProvider(b, 0, field);
        if (rest)
            rest(b);
    };
}

const std::vector<float> kConstantField = {1, 0, 0, 0, 1, 0, 0, 0};

struct SNestedCase {
    const char* name;
    std::function<void(SNested&, bool overlap)> make;
};

const SNestedCase kNested[] = {
    {"the fields a provider links",
     [](SNested& n, bool overlap) {
         n.group.integratorLabel = "mi";
         n.extra = [overlap](CEffectImageBuilder& b) {
             b.Label("mi");
             tools::WriteForcesIntegrator(b, {"force"});
             b.Label("force");
             tools::WriteProviderForceHeader(b, FORCE_FIELD);
             tools::WriteListProvider(b, 4, 2, 0, 2, {"f1", "f2"});
             b.Label("f1");
             tools::WriteVectorField(b, VF_CONSTANT, kConstantField);
             const size_t end = b.Size();
             b.Label("f2");
             tools::WriteVectorField(b, VF_CONSTANT, kConstantField);
             if (overlap)
                 Stretch(b, "f1", 4, end);
         };
     }},
    {"a field's weight",
     [](SNested& n, bool overlap) {
         n.extra = [overlap](CEffectImageBuilder& b) {
             b.Label("f");
             tools::WriteVectorField(b, VF_CONSTANT + 10, kConstantField, "w");
             const size_t end = b.Size();
             b.Label("w");
             tools::WriteConstantWeight(b, FO_STEP, 1.0f, 1.0f);
             if (overlap)
                 Stretch(b, "f", 4, end);
         };
         FieldForce(n, "f");
     }},
    {"a field's animator",
     [](SNested& n, bool overlap) {
         n.extra = [overlap](CEffectImageBuilder& b) {
             b.Label("f");
             tools::WriteVectorField(b, VF_CONSTANT, kConstantField, "", {"fa"});
             const size_t end = b.Size();
             b.Label("fa");
             tools::WriteStreamAnimator(b, PA_EXPR, 0x20, tools::Const(1.0f));
             if (overlap)
                 Stretch(b, "f", 4, end);
         };
         FieldForce(n, "f");
     }},
    {"the torques of a rotator",
     [](SNested& n, bool overlap) {
         WithRotation(n);
         n.extra = [overlap](CEffectImageBuilder& b) {
             RotatorIntegrator(b);
             b.Label("rot");
             tools::WriteRigidBodyRotator(b, PR_RIGID_BODY, {"t1", overlap ? "t1.tail" : "t2"});
             PaddedVectorRecord(b, "t1", PT_CONSTANT);
             b.Label("t2");
             tools::WriteVectorTorque(b, PT_CONSTANT, {0, 0, 0, 0});
         };
     }},
    {"the forces of a torque",
     [](SNested& n, bool overlap) {
         WithRotation(n);
         n.extra = [overlap](CEffectImageBuilder& b) {
             RotatorIntegrator(b);
             b.Label("rot");
             tools::WriteRigidBodyRotator(b, PR_RIGID_BODY, {"lever"});
             b.Label("lever");
             tools::WriteLeverForcesTorque(b, {1, 0, 0, 0}, {"g1", overlap ? "g1.tail" : "g2"});
             PaddedVectorRecord(b, "g1", FORCE_GRAVITY);
             b.Label("g2");
             tools::WriteVectorForce(b, FORCE_GRAVITY, {0, 0, 0, 0});
         };
     }},
    {"an emitter's volume and its group's force",
     [](SNested& n, bool overlap) {
         n.emitter = true;
         n.group.integratorLabel = "mi";
         n.extra = [overlap](CEffectImageBuilder& b) {
             b.Label("mi");
             tools::WriteForcesIntegrator(b, {"g"});
             b.Label("emitter");
             tools::S_PARTICLE_EMITTER_DESC e;
             e.group = "group";
             e.rate = "rate";
             e.velocityVolume = "volume";
             tools::WriteParticleEmitter(b, e);
             b.Label("rate");
             tools::WriteParamRecord(b, tools::Const(1.0f));
             b.Label("volume");
             tools::WriteEmitterVolume(b, EV_BOX, tools::IdentityMat44().data(), {1, 1, 1});
             const size_t end = b.Size();
             b.Label("g");
             tools::WriteVectorForce(b, FORCE_GRAVITY, {0, -1, 0, 0});
             if (overlap)
                 Stretch(b, "volume", 4, end);
         };
     }},
};

uint32_t CheckNested(const SNested& n)
{
    CParticleImage img;
    QuadImage(img, n.group, {{SETUP_ITEM, 0}, {SETUP_PLACE, 1}}, n.tmpl);
    n.extra(img.b);
    const std::vector<uint8_t> bytes = img.Bytes();
    if (bytes.empty())
        return 0;
    size_t emitter = 0;
    if (n.emitter) {
        if (!img.b.FindLabel("emitter", &emitter))
            return 0;
        return ValidateParticleEmitter(bytes.data(), uint32_t(bytes.size()), uint32_t(emitter));
    }
    return ParticleGroup::Validate(bytes.data(), uint32_t(bytes.size()), 0);
}

} // namespace

TEST(ParticleLayoutRule, RecordsNestedBelowTheGroupShareNoBytesWithOneAnother)
{
    for (const SNestedCase& c : kNested) {
        SCOPED_TRACE(c.name);
        SNested apart;
        c.make(apart, false);
        EXPECT_NE(CheckNested(apart), 0u);
        SNested laidOver;
        c.make(laidOver, true);
        EXPECT_EQ(CheckNested(laidOver), 0u);
    }
}

}  // namespace CALYXO_TEST_FILE
