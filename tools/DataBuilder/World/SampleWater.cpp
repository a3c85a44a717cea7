#include "tools/DataBuilder/World/SampleWater.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Shaders/ShaderAssembler.h"
#include "tools/DataWriters/Shaders/ShaderFileWriter.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"

namespace tools {

namespace {

constexpr double kPi = 3.14159265358979;

// The water surface: the model vertex placed in the world; t0 the surface texture, t1 the
// reflection coordinate (rows "wtW2E", divided by w in the pixel program), t2 the second
// texture's coordinate (rows "wtW2T"). The diffuse colour carries the share of the reflection:
// Schlick's approximation of the Fresnel term for the angle between the view and the level
// surface, over a floor of a quarter so that the mirror image still shows when the view looks
// down steeply (real water would send back only 2 percent there).
const char* const kWaterVertex = R"(// Water: world position, the projected reflection and second-texture coordinates, the share
// of the reflection in the diffuse colour, fog.
//@ mW2P float4x4 c0
//@ mL2W float4[3] c4
//@ fog float4 c8
//@ vEye float4 c9
//@ wtW2E float4[3] c16
//@ wtW2T float4[3] c19
vs_2_0
def c30, 0, 1, 0, 0
def c31, 0.75, 0.25, 0, 0
dcl_position v0
dcl_normal v1
dcl_texcoord v2
dp4 r0.x, v0, c4
dp4 r0.y, v0, c5
dp4 r0.z, v0, c6
mov r0.w, c30.y
mul r11, r0.x, c0
mad r11, r0.y, c1, r11
mad r11, r0.z, c2, r11
mad oPos, r0.w, c3, r11
mov oT0.xy, v2
dp4 r1.x, r0, c16
dp4 r1.y, r0, c17
mov r1.z, c30.x
dp4 r1.w, r0, c18
mov oT1, r1
dp4 r2.x, r0, c19
dp4 r2.y, r0, c20
mov r2.z, c30.x
dp4 r2.w, r0, c21
mov oT2, r2
add r3.xyz, r0, -c9
dp3 r3.w, r3, r3
rsq r4.x, r3.w
mul r4.y, r3.y, r4.x
max r4.y, r4.y, -r4.y
min r4.y, r4.y, c30.y
add r4.z, c30.y, -r4.y
mul r4.w, r4.z, r4.z
mul r4.w, r4.w, r4.w
mul r4.w, r4.w, r4.z
mad oD0, r4.w, c31.x, c31.y
rcp r3.w, r4.x
mad oFog, r3.w, c8.x, c8.y
)";

// Mode 0 (material entry 0): the reflection over the water body, weighed by the share the vertex
// program sends. The body is the surface texture lit by the light that passes into the water
// ("wtCol0"), kept to at most the texture's own colour and halved, as deep water sends back
// little of it; as opaque as "wtCol2" says. The lights are a weight on the colours, never added
// on their own: with the world's lights (several, at midday) the sum passes 1 and the pond
// burnt out to white under the tone mapping. The reflection sits on the first texture place after
// the file's own (stage 1; stage 2 for the projected classes, whose first extra place holds the
// animation).
std::string ReflectPixel(int stage)
{
    const std::string s = std::to_string(stage);
    return "// Water: reflection, surface texture and the water colour rows.\n"
           "//@ wtCol0 float4 c0\n"
           "//@ wtCol2 float4 c1\n"
           "//@ g_Tex0 sampler2D s0\n"
           "//@ g_Refl sampler2D s" + s + "\n"
           "ps_2_0\n"
           "def c10, 0.5, 0, 0, 0\n"
           "def c11, 0.3, 0.04, 0, 0\n"
           "dcl v0\n"
           "dcl t0.xy\n"
           "dcl t1\n"
           "dcl_2d s0\n"
           "dcl_2d s" + s + "\n"
           "texld r0, t0, s0\n"
           // The ripples shift the reflection a little (scaled by w, which the lookup divides by).
           "add r4.xy, r0.yzxw, -c11.x\n"
           "mul r4.xy, r4, c11.y\n"
           "mad r4.xy, r4, t1.w, t1\n"
           "mov r4.zw, t1\n"
           "texldp r1, r4, s" + s + "\n"
           "mov_sat r5.xyz, c0\n"
           "mul r3.xyz, r0, r5\n"
           "mul r3.xyz, r3, c10.x\n"
           "lrp r2.xyz, v0, r1, r3\n"
           "mov r2.w, c1.w\n"
           "mov oC0, r2\n";
}

// Mode 1 (material entry 1, with the refraction image as the second texture): the reflection,
// weighed as in mode 0, over what lies under the surface: the refracted ground tinted by the
// light in the water ("wtCol2", kept to at most 1 so that it only takes light away) beside the
// lit body colour ("wtCol0" on the surface texture, kept the same way); the ripples shift both
// images a little.
const char* const kRefractPixel = R"(// Water: reflection over the refracted ground and the water colour rows.
//@ wtCol0 float4 c0
//@ wtCol2 float4 c1
//@ g_Tex0 sampler2D s0
//@ g_Refl sampler2D s1
//@ g_Refr sampler2D s2
ps_2_0
def c10, 0.6, 0.4, 0.5, 1
def c11, 0.3, 0.04, 0, 0
dcl v0
dcl t0.xy
dcl t1
dcl t2
dcl_2d s0
dcl_2d s1
dcl_2d s2
texld r0, t0, s0
add r4.xy, r0.yzxw, -c11.x
mul r4.xy, r4, c11.y
mad r5.xy, r4, t1.w, t1
mov r5.zw, t1
mad r4.xy, r4, t2.w, t2
mov r4.zw, t2
texldp r1, r5, s1
texldp r3, r4, s2
mov_sat r6.xyz, c1
mul r3.xyz, r3, r6
mov_sat r6.xyz, c0
mul r0.xyz, r0, r6
mul r0.xyz, r0, c10.z
mul r3.xyz, r3, c10.x
mad r3.xyz, r0, c10.y, r3
lrp r2.xyz, v0, r1, r3
mov r2.w, c10.w
mov oC0, r2
)";

const char* const kStepPixel = R"(// Water step: one colour from "g_step".
//@ g_step float4 c0
ps_2_0
mov oC0, c0
)";

bool Assemble(const char* name, const std::string& source, std::vector<uint32_t>& code)
{
    std::string error;
    if (AssembleShaderSource(source.c_str(), code, error))
        return true;
    std::fprintf(stderr, "sample water: %s: %s\n", name, error.c_str());
    return false;
}

std::vector<uint8_t> CodeBytes(const std::vector<uint32_t>& code)
{
    std::vector<uint8_t> b(code.size() * 4);
    for (size_t i = 0; i < code.size(); ++i)
        for (int k = 0; k < 4; ++k)
            b[4 * i + k] = static_cast<uint8_t>(code[i] >> (8 * k));
    return b;
}

// Ripples: bright rings drifting by one phase step per frame.
std::vector<S_RGBA> Ripples(std::uint32_t size, std::uint32_t frame)
{
    std::vector<S_RGBA> px(size * size);
    const double phase = 2.0 * kPi * frame / kSampleWaterAnimationFrames;
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x) {
            const double u = 2.0 * kPi * x / size, v = 2.0 * kPi * y / size;
            const double w = std::sin(u * 2 + phase) * std::cos(v * 3 - phase) * 0.5 + 0.5;
            const std::uint8_t c = static_cast<std::uint8_t>(40 + 120 * w);
            px[y * size + x] = {static_cast<std::uint8_t>(c / 2), static_cast<std::uint8_t>(c * 3 / 4), c, 255};
        }
    return px;
}

} // namespace

bool AddSampleWater(CDataFolderWriter& writer)
{
    std::vector<uint32_t> vertex, reflect1, reflect2, refract, step;
    if (!Assemble("water vertex", kWaterVertex, vertex) || !Assemble("reflect pixel", ReflectPixel(1), reflect1) ||
        !Assemble("projected reflect pixel", ReflectPixel(2), reflect2) ||
        !Assemble("refract pixel", kRefractPixel, refract) || !Assemble("step pixel", kStepPixel, step))
        return false;

    for (std::uint16_t index : kSampleWaterShaderFiles) {
        const bool projected = index == 48 || index == 50;
        S_SHADER_WRITER_DESC d;
        d.nVertexProfile = 16;     // vs_2_0
        d.nPixelProfile = 0x10010; // ps_2_0
        d.nPassCount = 1;
        // "nStageNum" "texIdx" "nDirLit"
        d.nRowMask = 0x20 | 0x40 | (uint64_t(1) << 18);
        d.lightingSets.push_back({0x000, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0});
        S_SHADER_WRITER_STAGE_SET stages;
        stages.nFlags = 0x08;
        stages.nStageCount = 1;
        d.stageSets = {stages};
        // Material entries {first word, mode}: the water creators ask for first word 3; entry 1
        // (mode 1) is chosen while the refraction image exists.
        d.nConstSetSize = 8;
        d.constSets = {{3, 0, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 1, 0, 0, 0}};
        d.samplerTables = {{0, {}}};
        d.vertexPrograms = {vertex};
        d.pixelPrograms = {projected ? reflect2 : reflect1, refract};
        d.passes = {{0, 0, 0}, {0, static_cast<int16_t>(projected ? 0 : 1), 0}};
        // The plain classes' files name the engine's texture-animation accessory.
        if (!projected) {
            d.nRowMask |= uint64_t(1) << 14; // "txTrs01"
            S_SHADER_WRITER_ACCESSORY a;
            a.name = "TexAnimationColor0";
            d.accessories.push_back(a);
        }
        writer.AddFile(0x04010000u | index, WriteShaderFile(d));
    }
    for (std::uint16_t index : {22, 23})
        writer.AddFile(0x04010000u | index, CodeBytes(step));

    std::vector<S_GT1G_TEXTURE> frames;
    for (std::uint32_t f = 0; f < kSampleWaterAnimationFrames; ++f) {
        S_GT1G_TEXTURE t;
        std::string error;
        if (!MakeGt1gTexture2D(GT1G_A8R8G8B8, Ripples(64, f), 6, 6, 1, t, error)) {
            std::fprintf(stderr, "sample water: %s\n", error.c_str());
            return false;
        }
        frames.push_back(t);
    }
    std::vector<std::uint8_t> file;
    std::string error;
    if (!WriteGt1gFile(frames, 400, file, error)) {
        std::fprintf(stderr, "sample water: %s\n", error.c_str());
        return false;
    }
    return writer.AddFile(kSampleWaterAnimationId, file);
}

} // namespace tools
