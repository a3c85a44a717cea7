// Shader files ("LHSK"): header counts and offsets, pass entries, sampler tables, program code
// and accessory entries, read by the engine's loader and then walked the way a shader walks them.
#include "RobustnessFormats.h"

#include "GuardedPool.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include "tools/DataWriters/Shaders/ShaderFileWriter.h"

#include <cstring>

namespace robust {

namespace {

// Header fields worth mutating: size, passes, the eleven counts, the eleven offsets.
std::vector<SField> HeaderFields()
{
    std::vector<SField> fields = {{8, 4, false}, {60, 4, false}, {116, 2, false}};
    // Both bounds are included: 72 to 112 in steps of 4 gives eleven words. The two runs stay
    // separate because the field at 116 between them is two bytes wide, not four.
    for (uint32_t at = 72; at <= 112; at += 4)
        fields.push_back({at, 4, false});
    for (uint32_t at = 120; at <= 160; at += 4)
        fields.push_back({at, 4, false});
    return fields;
}

// Writes the description to a file and lists the places worth mutating. Table positions depend on
// the description, so they come from the layout the writer fills in; only the header fields sit at
// fixed offsets.
SSeed Seed(const tools::S_SHADER_WRITER_DESC& d)
{
    tools::S_SHADER_WRITER_LAYOUT layout;
    SSeed s;
    s.bytes = tools::WriteShaderFile(d, &layout);
    s.fields = HeaderFields();
    // Pass entries are 8 bytes apart and the second half of each is listed, so entry 1 gives table
    // offset + 12.
    for (size_t i = 0; i < d.passes.size(); ++i)
        s.fields.push_back({layout.nPassTableOffset + static_cast<uint32_t>(8 * i) + 4, 4, false});
    for (uint32_t at : layout.samplerTableOffsets)
        s.fields.push_back({at, 2, false});
    for (uint32_t at : layout.accessoryOffsets)
        s.fields.push_back({at + 8, 4, false});
    // An offset of zero counts as no table; listing it would point the mutation at the file's
    // first four bytes instead.
    if (layout.nAccessoryTableOffset)
        s.fields.push_back({layout.nAccessoryTableOffset, 4, false});
    return s;
}

// The engine heap the loader takes its block from (a guarded pool: the file's copy ends at a
// no-access page).
CGuardedPool& Heap()
{
    // Built on first use and shared by all later cases, so a file that is not released would leave
    // less room for the next ones.
    static CGuardedPool heap(4u << 20);
    return heap;
}

} // namespace

SFormat ShaderFileFormat()
{
    SFormat f;
    f.name = "shader";
    const std::vector<uint32_t> vs = {0xFFFE0200, 0x0001FFFE, 0x11111111, 0x0000FFFF};
    const std::vector<uint32_t> ps = {0xFFFF0200, 0x0000FFFF};
    const std::vector<uint32_t> vs11 = {0xFFFE0101, 0x00000001, 0x800F0000, 0x90E40000, 0x0000FFFF};

    tools::S_SHADER_WRITER_DESC a;
    a.nVertexProfile = 16;
    a.nPixelProfile = 0x10010;
    a.lightingSets = {{}, {0x100, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0}};
    // The -1 stands for no pixel program, which takes the run through its branch for a missing
    // program.
    a.passes = {{0, 0, 0}, {1, -1, 1}};
    // The second table has no records, so the record loop also meets a count of zero.
    a.samplerTables = {{0, {{1, 0, 0, 0}, {128, 3, 0x41, 0x10}}}, {2, {}}};
    a.vertexPrograms = {vs, vs11};
    a.pixelPrograms = {ps};
    a.accessories = {{"TexAnimationColor0", 2, {1, 2, 3, 4, 5, 6, 7, 8}}, {"x", 0, {}}};
    f.seeds.push_back(Seed(a));

    // Version "0010": the loader writes the extra-stage value into the sampler tables.
    tools::S_SHADER_WRITER_DESC b = a;
    b.version = {'0', '0', '1', '0'};
    b.nExtraStages = 3;
    f.seeds.push_back(Seed(b));

    // Every parameter set, constant sets and two passes per combination.
    tools::S_SHADER_WRITER_DESC c;
    c.nPassCount = 2;
    c.lightingSets = {{}};
    c.set1 = {0x21, 0x10};
    c.skinningSets = {{0, 1, 0, 1}};
    c.materialSets = {{1, 0x1102}};
    tools::S_SHADER_WRITER_STAGE_SET s;
    s.nStageCount = 2;
    c.stageSets = {s};
    c.set5 = {{1, -2, 3}};
    c.nConstSetSize = 6;
    c.constSets = {{1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}};
    // One entry per pass and combination: two values in set1, two constant sets and two passes
    // make 8; the other sets have one member each.
    c.passes.assign(2 * 2 * 2, {0, -1, 0});
    c.samplerTables = {{0, {{1, 0, 0, 0}}}};
    c.vertexPrograms = {vs};
    f.seeds.push_back(Seed(c));

    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        qel2::CByteArrayInputStream stream;
        if (!stream.Open(p, 0, static_cast<uint32_t>(n)))
            return;
        qel2::CShaderFile* file = qel2::CShaderFile::Load(&stream, &Heap());
        // A refused file is a normal outcome: the case ends as not accepted, with no problem
        // reported.
        result.accepted = file != nullptr;
        if (!file)
            return;
        qel2::S_SHADER_LIGHTING_SET k0 = {};
        // Neighbouring words share a bit of the variant, and each stays within 0 to 3: variant 5
        // gives 1, 2, 1, then zeros.
        for (uint32_t i = 0; i < 12; ++i)
            k0.aWord[i] = (variant >> i) & 3;
        // The results of these lookups are dropped; they run for the memory they read while
        // searching, and the walk below picks its own indices.
        file->FindParamSet0(k0, nullptr);
        file->FindParamSet1(variant, nullptr);
        file->FindParamSet2(qel2::S_SHADER_SKINNING_SET{variant & 0x3F, variant & 3, variant & 0x40, 2}, nullptr);
        file->FindParamSet3(qel2::S_SHADER_MATERIAL_SET{variant & 0xF, variant}, nullptr);
        qel2::S_SHADER_STAGE_SET k4 = {};
        k4.nFlags = variant & 0x7FF;
        k4.nStageCount = (variant >> 4) & 15;
        file->FindParamSet4(k4, nullptr);
        // The casts keep the sign, so negative keys are reached: variant 0x03FE01 gives {1, -2,
        // 3}, the set5 entry of the third seed.
        const int8_t k5[3] = {int8_t(variant), int8_t(variant >> 8), int8_t(variant >> 16)};
        file->FindParamSet5(k5, nullptr);
        // Volatile, so the compiler must keep the reads summed into it; a bad offset shows only
        // when the memory is really touched.
        volatile uint32_t sink = 0;
        // Index 2 lies past the two lighting sets and two constant sets the seeds have at most; a
        // null entry skips the pass loop.
        for (uint32_t i0 = 0; i0 < 3; ++i0)
            for (uint32_t ic = 0; ic < 3; ++ic) {
                const qel2::S_SHADER_PASS_ENTRY* pass = file->GetPassEntry(i0, 0, 0, 0, 0, 0, ic);
                for (uint32_t k = 0; pass && k < file->GetPassCount(); ++k) {
                    const qel2::S_SHADER_SAMPLER_TABLE* t = file->GetSamplerTable(pass + k);
                    for (uint32_t r = 0; r < t->nCount; ++r)
                        sink = sink + static_cast<uint16_t>(file->GetSamplerRecords(t)[r].nRelativeStage);
                    // The sign is tested before the cast, which would turn -1 into index
                    // 0xFFFFFFFF.
                    if (pass[k].nVertexProgram >= 0)
                        sink = sink + file->GetVertexProgramCode(static_cast<uint32_t>(pass[k].nVertexProgram))[0];
                    if (pass[k].nPixelProgram >= 0)
                        sink = sink + file->GetPixelProgramCode(static_cast<uint32_t>(pass[k].nPixelProgram))[0];
                }
            }
        // The size test keeps the last-element index from wrapping below zero when sets are
        // counted but hold no values.
        for (uint32_t i = 0; i < file->GetConstSetCount() && file->GetConstSetSize(); ++i)
            sink = sink + file->GetConstSet(i)[file->GetConstSetSize() - 1];
        for (uint32_t i = 0; i < file->GetAccessoryCount(); ++i) {
            const char* name = nullptr;
            const qel2::S_SHADER_ACCESSORY_ENTRY* e = file->GetAccessoryEntry(i, &name);
            // The length is taken to read the name up to its terminating zero, not just its first
            // byte.
            sink = sink + e->nRecords + static_cast<uint32_t>(std::strlen(name));
        }
        file->Release();
    };
    return f;
}

} // namespace robust
