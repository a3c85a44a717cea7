// The load-time check of particle records: one table of writer-made images, each breaking one
// rule (kinds and indexes, offsets that leave the record or the template, missing entries,
// unbounded counts, cycles), all refused; the conforming image passes.
#include "ParticleFixture.h"

namespace CALYXO_TEST_FILE {

using namespace particles_test;

namespace {

// Everything one image is built from. The defaults make an image that passes, so a case changes
// only what it is about, and a refusal can be put down to that change.
struct SParts {
    tools::S_PARTICLE_GROUP_DESC group = QuadGroup();
    tools::S_QUAD_TEMPLATE_DESC tmpl = QuadTemplate();
    // Each pair is an operation and its argument, usually the variant; Check counts four bytes for
    // each when it works out where the program ends.
    std::vector<std::pair<int16_t, int16_t>> program = {{SETUP_ITEM, 0}, {SETUP_PLACE, 1}};
    // Appends the labelled records that the group or emitter links to. Check runs it after the
    // quad image is written and skips it when it is empty.
    std::function<void(CEffectImageBuilder&)> extra;
    bool checkEmitter = false;
};

// Links the group to an integrator and sets the writer of that integrator. This replaces whatever
// extra held before, so a case can't combine it with Event, Emitter or a second WithIntegrator.
// The writer is captured by value because it runs later, in Check, when this call has long
// returned. Further records, such as forces, are labelled inside the same writer.
void WithIntegrator(SParts& s, std::function<void(CEffectImageBuilder&)> write)
{
    s.group.integratorLabel = "mi";
    s.extra = [write](CEffectImageBuilder& b) {
        b.Label("mi");
        write(b);
    };
}

// Reaches a provider through a velocity-field integrator: the provider is written straight behind
// the integrator's header, without a label of its own, so the callback's first write must be the
// provider. Fields it links come after it under their own labels.
void WithProvider(SParts& s, std::function<void(CEffectImageBuilder&)> write)
{
    WithIntegrator(s, [write](CEffectImageBuilder& b) {
        tools::WriteBehaviourHeader(b, 0, MI_VELOCITY_FIELD);
        write(b);
    });
}

// Writes no label; the caller sets one just before, as the provider links the field by name.
void Constant(CEffectImageBuilder& b) { tools::WriteVectorField(b, VF_CONSTANT, {1, 0, 0, 0, 1, 0, 0, 0}); }

// Leaves the group's seed alone, although an event with a counter needs one. With mask 3 the
// default seed passes, and the same event is refused once a case sets the seed to -1.
void Event(SParts& s, int32_t kind, uint32_t mask, int32_t volumeKind)
{
    s.group.eventLabel = "event";
    s.extra = [=](CEffectImageBuilder& b) {
        b.Label("event");
        tools::WriteParticleEvent(b, kind, mask, tools::S_ATTACH_FRAME_DESC(), tools::IdentityMat44(), volumeKind,
                                  tools::IdentityMat44(), {2, 2, 2});
    };
}

// The emitter has to be the first record written here, since Check computes its offset from the
// end of the program instead of looking up the label. The rate record is written even when
// withRate is false, so the two images differ in the emitter's link and not in the records
// present.
void Emitter(SParts& s, bool withRate, const std::string& groupLabel)
{
    s.checkEmitter = true;
    s.extra = [=](CEffectImageBuilder& b) {
        b.Label("emitter");
        tools::S_PARTICLE_EMITTER_DESC e;
        e.group = groupLabel;
        e.rate = withRate ? "rate" : "";
        tools::WriteParticleEmitter(b, e);
        b.Label("rate");
        tools::WriteParamRecord(b, tools::Const(1.0f));
    };
}

// Builds the image and runs the validator on it. The result is the size of the checked record, or
// 0 when the image is refused or no bytes come out of the builder.
uint32_t Check(const SParts& s)
{
    CParticleImage img;
    QuadImage(img, s.group, s.program, s.tmpl);
    if (s.extra)
        s.extra(img.b);
    size_t emitterAt = img.b.Size();
    if (s.checkEmitter) {
        // The emitter is the first record the extra writer put down.
        emitterAt = img.at.at("program") + 4 + 4 * s.program.size();
    }
    const std::vector<uint8_t> bytes = img.Bytes();
    if (bytes.empty())
        return 0;
    if (s.checkEmitter)
        return ValidateParticleEmitter(bytes.data(), uint32_t(bytes.size()), uint32_t(emitterAt));
    // The group is the first record of the image, hence offset 0.
    return ParticleGroup::Validate(bytes.data(), uint32_t(bytes.size()), 0);
}

struct SCase {
    const char* name;
    std::function<void(SParts&)> change;
};

// A case that needs other fields to reach its rule sets them to valid values as well, so that the
// named rule is the one broken.
const SCase kRefused[] = {
    // Group kinds: the emitting and trail kinds are not built; others do not exist.
    {"group kind 3", [](SParts& s) { s.group.nKind = PG_EMITTER; }},
    {"group kind 6", [](SParts& s) { s.group.nKind = PG_RIBBON; }},
    {"group kind 7", [](SParts& s) { s.group.nKind = 7; }},
    {"group kind -1", [](SParts& s) { s.group.nKind = -1; }},
    // A quad particle's item is a billboard: never a callback, vertex list or transform item
    // whose words would be taken from particle data.
    {"quad item of a framed quad", [](SParts& s) { s.tmpl.nOpcode = 2; }},
    {"quad item of a vertex list", [](SParts& s) { s.tmpl.nOpcode = 4; }},
    {"quad item of a callback", [](SParts& s) { s.tmpl.nOpcode = 6; }},
    {"quad item of a transform", [](SParts& s) { s.tmpl.nOpcode = 7; }},
    // Offset-table entries and the seed field fit the record.
    {"velocity past the record", [](SParts& s) {
         // At 120 only 8 bytes of the 128-byte record are left, too few for a velocity vector. The
         // operation added to the program makes use of the entry.
         s.group.entries[PE_VELOCITY] = 120;
         s.program.push_back({SETUP_VELOCITY, 2});
     }},
    {"entry not aligned", [](SParts& s) { s.group.entries[PE_VALUE] = 89; }},
    {"entry over the particle's block links", [](SParts& s) { s.group.entries[PE_WORLD_POSITION] = 0; }},
    {"seed over the particle's state", [](SParts& s) { s.group.nSeed = 4; }},
    {"entry below -1", [](SParts& s) { s.group.entries[PE_VALUE] = -8; }},
    {"link without room for an address", [](SParts& s) { s.group.entries[PE_LINK] = 124; }},
    {"seed past the record", [](SParts& s) { s.group.nSeed = 128; }},
    // The template covers the kind's fixed fields and lies in the image; blocks stay bounded.
    {"template size 0", [](SParts& s) { s.tmpl.nRecordSize = 0; }},
    {"template smaller than the fixed fields", [](SParts& s) {
         // Everything else that could leave a 64-byte record is taken away: the floats, the
         // entries (-1 means absent), the seed and the program. What remains to refuse is the size
         // against the quad's fixed fields.
         s.tmpl.nRecordSize = 64;
         s.tmpl.floats.clear();
         s.group.entries.fill(-1);
         s.group.nSeed = -1;
         s.program = {};
     }},
    {"template size past the image", [](SParts& s) {
         // The template becomes a single word that claims 4096 bytes, with no record body written
         // behind it.
         s.group.templateLabel = "end";
         s.extra = [](CEffectImageBuilder& b) {
             b.Label("end");
             b.U32(4096);
         };
     }},
    {"no template", [](SParts& s) { s.group.templateLabel = ""; }},
    {"block factors past a slab", [](SParts& s) {
         // Each factor is small, but the product is 1,000,000 particles, far over the 65535 a slab
         // can count.
         s.group.nBlockA = 1000;
         s.group.nBlockB = 1000;
     }},
    // Program operations, arguments, partners and the entries they need.
    {"operation 17", [](SParts& s) { s.program.push_back({17, 0}); }},
    {"operation -1", [](SParts& s) { s.program.push_back({-1, 0}); }},
    {"placement variant 16", [](SParts& s) { s.program.push_back({SETUP_PLACE, 16}); }},
    {"velocity variant 3", [](SParts& s) { s.program.push_back({SETUP_VELOCITY, 3}); }},
    {"copy without a partner", [](SParts& s) { s.program.push_back({SETUP_COPY_VECTOR, 0}); }},
    {"copy of an entry past the table", [](SParts& s) { s.program.push_back({SETUP_COPY_WORD, 52}); }},
    {"link source without entry 26", [](SParts& s) { s.program.push_back({SETUP_LINK_SOURCE, 0}); }},
    {"colour floats without their entry", [](SParts& s) { s.program.push_back({SETUP_COLOUR_FLOATS, 0}); }},
    {"trail state on quads", [](SParts& s) { s.program.push_back({SETUP_KIND_STATE, 0}); }},
    {"trail item on quads", [](SParts& s) { s.program.push_back({SETUP_ITEM, 3}); }},
    {"axis item on quads", [](SParts& s) { s.program.push_back({SETUP_ITEM, 1}); }},
    {"template read past the template", [](SParts& s) {
         // The entry itself fits the particle at 100; it is the split and shift, applied when the
         // value is read from the template, that take the read out of bounds. The scale operation
         // brings that read into the program.
         s.group.entries[PE_SCALAR_SIZE] = 100;
         s.group.nTemplateSplit = 0;
         s.group.nTemplateShift = -100;
         s.program.push_back({SETUP_SCALE, 1});
     }},
    // Events.
    {"event kind 4", [](SParts& s) { Event(s, 4, 0, EV_BOX); }},
    {"event counter without a seed", [](SParts& s) {
         s.group.nSeed = -1;
         Event(s, EVENT_KILL_OUTSIDE, 3, EV_BOX);
     }},
    {"event volume kind 11", [](SParts& s) { Event(s, EVENT_KILL_OUTSIDE, 0, 11); }},
    // Integrators and forces.
    {"integrator with a rotator", [](SParts& s) {
         WithIntegrator(s, [](CEffectImageBuilder& b) { tools::WriteBehaviourHeader(b, 48, MI_WITH_ROTATOR); });
     }},
    {"integrator kind 11", [](SParts& s) {
         WithIntegrator(s, [](CEffectImageBuilder& b) { tools::WriteBehaviourHeader(b, 16, MI_HOOKED); });
     }},
    {"integrator kind 12", [](SParts& s) {
         WithIntegrator(s, [](CEffectImageBuilder& b) { tools::WriteBehaviourHeader(b, 16, 12); });
     }},
    {"forces without a mass", [](SParts& s) {
         // The force list is empty, so the mass is required by the integrator itself and not by
         // one of its forces.
         s.group.entries[PE_MASS] = -1;
         WithIntegrator(s, [](CEffectImageBuilder& b) { tools::WriteForcesIntegrator(b, {}); });
     }},
    {"force kind 17", [](SParts& s) {
         WithIntegrator(s, [](CEffectImageBuilder& b) {
             tools::WriteForcesIntegrator(b, {"f"});
             b.Label("f");
             tools::WritePlainForce(b, 17);
         });
     }},
    {"wrapping integrators nested without end", [](SParts& s) {
         WithIntegrator(s, [](CEffectImageBuilder& b) {
             // The chain is finite and ends in a plain integrator, so it is the depth of nine
             // wrappers that is refused, not a missing end.
             for (int i = 0; i < 9; ++i)
                 tools::WriteWrappingIntegrator(b, MI_DERIVE_VELOCITY);
             tools::WriteBehaviourHeader(b, 16, MI_NONE);
         });
     }},
    {"noise force with 33 octaves", [](SParts& s) {
         // Gives the noise force the entry it needs, leaving the octave count as the broken rule.
         s.group.entries[PE_NOISE_TIME] = 92;
         WithIntegrator(s, [](CEffectImageBuilder& b) {
             tools::WriteForcesIntegrator(b, {"f"});
             b.Label("f");
             tools::WriteNoiseForce(b, 33, 1, 1);
         });
     }},
    // Providers and fields.
    {"provider kind 21", [](SParts& s) {
         WithProvider(s, [](CEffectImageBuilder& b) { tools::WriteSlotProvider(b, 21, 0); });
     }},
    {"provider slot 4", [](SParts& s) {
         WithProvider(s, [](CEffectImageBuilder& b) { tools::WriteSlotProvider(b, 13, 4); });
     }},
    {"frame provider on a plain field", [](SParts& s) {
         // The link entry gets room by growing the record to 144 bytes, as a link at 124 in the
         // default 128 is refused. The field's kind is then what fails.
         s.group.entries[PE_LINK] = 128;
         s.tmpl.nRecordSize = 144;
         WithProvider(s, [](CEffectImageBuilder& b) {
             tools::WriteFieldProvider(b, 7, "f");
             b.Label("f");
             Constant(b);
         });
     }},
    {"field kind 20", [](SParts& s) {
         WithProvider(s, [](CEffectImageBuilder& b) {
             tools::WriteFieldProvider(b, 0, "f");
             b.Label("f");
             tools::WriteVectorField(b, 20, {1, 0, 0, 0, 1, 0, 0, 0});
         });
     }},
    {"group field holding itself", [](SParts& s) {
         WithProvider(s, [](CEffectImageBuilder& b) {
             tools::WriteFieldProvider(b, 0, "f");
             b.Label("f");
             // The group field lists its own label as its child, so a check that followed children
             // without a bound would never return.
             tools::WriteGroupField(b, VF_GROUP, "", "", {"f"});
         });
     }},
    {"weighted field without a weight", [](SParts& s) {
         WithProvider(s, [](CEffectImageBuilder& b) {
             tools::WriteFieldProvider(b, 0, "f");
             b.Label("f");
             // Adding 10 to a field kind selects its weighted form, which needs a weight link;
             // none is given here.
             tools::WriteVectorField(b, VF_CONSTANT + 10, {1, 0, 0, 0, 1, 0, 0, 0});
         });
     }},
    {"field shorter than its kind", [](SParts& s) {
         WithProvider(s, [](CEffectImageBuilder& b) {
             tools::WriteFieldProvider(b, 0, "f");
             b.Label("f");
             tools::WriteVectorField(b, VF_POINT, {0, 0, 0, 0});
         });
     }},
    {"provider list with A past C", [](SParts& s) {
         WithProvider(s, [](CEffectImageBuilder& b) {
             // A is 2 and C is 1, with one field in the list.
             tools::WriteListProvider(b, 4, 2, 0, 1, {"f"});
             b.Label("f");
             Constant(b);
         });
     }},
    // Animators and sequencer.
    {"65 animators", [](SParts& s) { s.group.animatorLabels.assign(65, "template"); }},
    {"sequencer kind 4", [](SParts& s) {
         s.group.sequencerLabel = "seq";
         s.extra = [](CEffectImageBuilder& b) {
             b.Label("seq");
             tools::WriteFrameSequencer(b, 4, 0, {0, 0, 1, 1});
         };
     }},
    // Emitters.
    {"emitter without a rate", [](SParts& s) { Emitter(s, false, "group"); }},
    {"emitter of a template", [](SParts& s) { Emitter(s, true, "template"); }},
};

} // namespace

// Shows that the helpers build acceptable images, without which the refusals below would prove
// little. The expected value is the fixed size of the record checked, group or emitter, whatever
// it links to.
TEST(ParticleLoadCheck, TheConformingImagesPass)
{
    SParts plain;
    EXPECT_EQ(Check(plain), kParticleGroupSize);
    SParts emitter;
    Emitter(emitter, true, "group");
    EXPECT_EQ(Check(emitter), kParticleEmitterSize);
    SParts event;
    Event(event, EVENT_KILL_OUTSIDE, 3, EV_BOX);
    EXPECT_EQ(Check(event), kParticleGroupSize);
    SParts forces;
    WithIntegrator(forces, [](CEffectImageBuilder& b) {
        tools::WriteForcesIntegrator(b, {"g", "d"});
        b.Label("g");
        tools::WriteVectorForce(b, FORCE_GRAVITY, {0, -980, 0, 0});
        b.Label("d");
        tools::WritePlainForce(b, FORCE_DRAG);
    });
    EXPECT_EQ(Check(forces), kParticleGroupSize);
    SParts provider;
    WithProvider(provider, [](CEffectImageBuilder& b) {
        tools::WriteFieldProvider(b, 0, "f");
        b.Label("f");
        Constant(b);
    });
    EXPECT_EQ(Check(provider), kParticleGroupSize);
}

TEST(ParticleLoadCheck, RecordsBreakingARuleAreRefused)
{
    // Each case gets fresh parts, so no change carries over into the next.
    for (const SCase& c : kRefused) {
        SParts s;
        c.change(s);
        EXPECT_EQ(Check(s), 0u) << c.name;
    }
}

// A block of a x b particles (behind its slab header and, for a plain block, its pool's header)
// comes from a pool of the effect pool's size: a group whose block no such pool can hold is
// refused before anything is allocated.
TEST(ParticleLoadCheck, AGroupWhoseBlockTheEffectPoolCannotHoldIsRefused)
{
    // The rows sit on both sides of 8 MB (8388608 bytes). 16383 x 512 leaves 512 bytes for the
    // headers, while 16384 x 512 fills the pool exactly and leaves none. 65535 x 132 is 8650620
    // bytes, too many although the count is allowed. 256 x 257 is 65792 particles, which a 16-bit
    // count would wrap to 256.
    const struct {
        uint32_t a, b, record;
        bool accepted;
    } cases[] = {
        {4, 16, kRecord, true},
        {1, 65535, kRecord, true},       // 65535 particles of 128 bytes: 128 bytes short of 8 MB
        {1, 16383, 512, true},
        {1, 16384, 512, false},          // 8 MB of particles, and the headers besides
        {1, 65535, 132, false},
        {1, 32772, 368, false},          // 12 MB
        {256, 257, kRecord, false},      // more particles than a slab counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " x " << c.b << " particles of " << c.record << " bytes");
        SParts s;
        s.group.nBlockA = c.a;
        s.group.nBlockB = c.b;
        // No size in the table is below the default 128, so the fixture's entries still fit and
        // only the block's size decides.
        s.tmpl.nRecordSize = c.record;
        EXPECT_EQ(Check(s) != 0, c.accepted);
    }
}

}  // namespace CALYXO_TEST_FILE
