#include "tools/DataBuilder/Effects/SampleShaders.h"

#include "tools/DataBuilder/World/SampleWater.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Shaders/ShaderAssembler.h"
#include "tools/DataWriters/Shaders/ShaderFileWriter.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tools {

namespace {

// A float4x4 constant holds the matrix's rows in its four registers (the engine's matrices are
// for row vectors and go up unchanged). A program therefore multiplies a point by a matrix as
// the sum of the rows weighted by the point's x, y, z and w; "m4x4" would apply the transposed
// matrix instead and squash the picture.

constexpr uint32_t kTerrainShaderId = 0x04010019;

// Terrain vertex: position (float3), normal (float3), colour (D3DCOLOR), texture coordinate
// (float2). Lit by the first directional light over the ambient colour, fogged by distance.
const char* const kTerrainVertex = R"(// Terrain: world position, one directional light and the hemisphere light, distance fog,
// shadow-map coordinates. The hemisphere light follows the directional one in the packed rows:
// its axis in the second direction row, its upper colour in the second colour row, its lower
// colour in the first second-colour row; it adds half of lower + upper x (normal . axis). The
// layer's texture matrix ("sTexTransMat": its tiling, turn and mirror) moves the coordinate.
//@ mW2P float4x4 c0
//@ mL2W float4[3] c4
//@ ambLit float4 c7
//@ fog float4 c8
//@ vEye float4 c9
//@ litDir float4[2] c10
//@ litCol float4[2] c12
//@ mW2S float4x4[2] c14
//@ litAmb float4 c22
//@ sTexTransMat float4x4 c24
//@ nDirLit int i0
vs_2_0
def c30, 0, 1, 0.5, 0
dcl_position v0
dcl_normal v1
dcl_color v2
dcl_texcoord v3
dp4 r0.x, v0, c4
dp4 r0.y, v0, c5
dp4 r0.z, v0, c6
mov r0.w, c30.y
mul r11, r0.x, c0
mad r11, r0.y, c1, r11
mad r11, r0.z, c2, r11
mad oPos, r0.w, c3, r11
dp3 r1.x, v1, c10
max r1.x, -r1.x, c30.x
mad r2, c12, r1.x, c7
dp3 r4.x, v1, c11
mad r5, c13, r4.x, c22
mad r2, r5, c30.z, r2
mul oD0, r2, v2
mul r6, v3.x, c24
mad r6, v3.y, c25, r6
add oT0.xy, r6, c27
mul r11, r0.x, c14
mad r11, r0.y, c15, r11
mad r11, r0.z, c16, r11
mad oT1, r0.w, c17, r11
add r3.xyz, r0, -c9
dp3 r3.w, r3, r3
rsq r3.w, r3.w
rcp r3.w, r3.w
mad oFog, r3.w, c8.x, c8.y
)";

const char* const kTerrainPixel = R"(// Terrain: ground texture times the lit colour and the material colour.
//@ cDiff float4 c0
//@ g_Tex0 sampler2D s0
ps_2_0
dcl v0
dcl t0.xy
dcl_2d s0
texld r0, t0, s0
mul r0, r0, v0
mul r0, r0, c0
mov oC0, r0
)";

const char* const kTerrainShadowPixel = R"(// Terrain with the shadow map darkening the lit colour: a shadowed texel keeps 45 percent of
// it (the sky's share of the light), so the ground stays readable in the shade.
//@ cDiff float4 c0
//@ sdplane float4 c2
//@ bSM bool[3] b0
//@ g_Tex0 sampler2D s0
//@ g_Shadow sampler2D s1
ps_2_0
def c10, 0.55, 0.45, 0, 0
dcl v0
dcl t0.xy
dcl t1
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
texldp r1, t1, s1
mad r1.x, r1.x, c10.x, c10.y
mul r0, r0, v0
mul r0, r0, c0
mul r0.xyz, r0, r1.x
mov oC0, r0
)";

// The model vertex's declarations and work shared by the plain and the scattering objects: the
// position placed and projected, the main light and the hemisphere light over the ambient in r2
// (the hemisphere light as the terrain's: half of lower + upper x (normal . axis); with the main
// light alone the sides turned away from the sun were black), the texture and shadow-map
// coordinates, the fog factor by distance; r0 keeps the world position, r3 the ray from the eye
// and r4.x one over its length. The two shadow matrices fill c14 to c21 and the scattering
// programs' rows c23 to c27, so the hemisphere's lower colour ("litAmb") comes after them.
const char* const kModelVertexBody = R"(//@ mW2P float4x4 c0
//@ mL2W float4[3] c4
//@ ambLit float4 c7
//@ fog float4 c8
//@ vEye float4 c9
//@ litDir float4[2] c10
//@ litCol float4[2] c12
//@ mW2S float4x4[2] c14
//@ cDiff float4 c22
//@ litAmb float4 c28
//@ nDirLit int i0
vs_2_0
def c30, 0, 1, 4, 0
def c31, 0.5, 0, 0, 0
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
dp3 r1.x, v1, c10
max r1.x, -r1.x, c30.x
mad r2, c12, r1.x, c7
dp3 r1.y, v1, c11
mad r5, c13, r1.y, c28
mad r2, r5, c31.x, r2
mov oT0.xy, v2
mul r11, r0.x, c14
mad r11, r0.y, c15, r11
mad r11, r0.z, c16, r11
mad oT1, r0.w, c17, r11
add r3.xyz, r0, -c9
dp3 r3.w, r3, r3
rsq r4.x, r3.w
rcp r3.w, r4.x
mad oFog, r3.w, c8.x, c8.y
)";

// Model: position, normal and one texture coordinate (32 bytes); the main and hemisphere lights.
std::string ModelVertex()
{
    return std::string(kModelVertexBody) + "mul oD0, r2, c22\n";
}

// Trunks and leaves: the model vertex swayed by the wind, lit like the terrain by the main
// directional light and the hemisphere light over the ambient (the sides turned away from the
// sun would be black with the directional light alone). The waving block gives the phase
// ("waPhs", which grows with the clock), the sway's direction ("waWind", its x and z), and the
// two tables of 60 samples per cycle: "animF" the sine, "osciF" the damped gust at the start of
// each cycle. Sample k sits in component k / 15 of row k mod 15; the one-hot mask of the
// component picks it out of the row. Each tree's phase is shifted by where it stands, so that
// the trees do not sway as one; the sway grows with the height over the model's base. The fog
// grows with the distance from the eye, as for the models.
const char* const kWavingVertex = R"(// Trunks and leaves: the model vertex swayed by the waving tables.
//@ mW2P float4x4 c0
//@ mL2W float4[3] c4
//@ ambLit float4 c7
//@ fog float4 c8
//@ vEye float4 c9
//@ waWind float4 c14
//@ waPhs float c15
//@ cDiff float4 c16
//@ litDir float4[2] c17
//@ litCol float4[2] c19
//@ litAmb float4 c21
//@ animF float4[16] c40
//@ osciF float4[16] c56
vs_2_0
def c30, 0, 1, 0, 0
def c31, 60, 0.0666667, 15, 0.000001
def c32, 0, 1, 2, 3
def c33, 0.15, 0.04, 0.001, 0.5
dcl_position v0
dcl_normal v1
dcl_texcoord v2
add r5.x, c4.w, c6.w
mul r5.x, r5.x, c33.z
mad r5.x, c15.x, c33.x, r5.x
frc r5.x, r5.x
mul r5.y, r5.x, c31.x
frc r5.z, r5.y
add r5.y, r5.y, -r5.z
mul r6.x, r5.y, c31.y
frc r6.y, r6.x
add r6.x, r6.x, -r6.y
mul r6.y, r6.y, c31.z
mova a0.x, r6.y
mov r7, c[a0.x + 40]
mov r8, c[a0.x + 56]
add r9, r6.x, -c32
max r9, r9, -r9
min r9, r9, c30.y
add r9, c30.y, -r9
dp4 r10.x, r7, r9
dp4 r10.y, r8, r9
mul r10.x, r10.x, r10.y
mul r10.x, r10.x, v0.y
mul r10.x, r10.x, c33.y
mov r1.xyz, c14
mov r1.y, c30.x
dp3 r1.w, r1, r1
add r1.w, r1.w, c31.w
rsq r1.w, r1.w
mul r1.xyz, r1, r1.w
mad r0.xyz, r1, r10.x, v0
mov r0.w, c30.y
dp4 r2.x, r0, c4
dp4 r2.y, r0, c5
dp4 r2.z, r0, c6
mov r2.w, c30.y
mul r11, r2.x, c0
mad r11, r2.y, c1, r11
mad r11, r2.z, c2, r11
mad oPos, r2.w, c3, r11
dp3 r4.x, v1, c17
max r4.x, -r4.x, c30.x
mad r3, c19, r4.x, c7
dp3 r4.y, v1, c18
mad r5, c20, r4.y, c21
mad r3, r5, c33.w, r3
mul oD0, r3, c16
mov oT0.xy, v2
add r6.xyz, r2, -c9
dp3 r6.w, r6, r6
rsq r6.w, r6.w
rcp r6.w, r6.w
mad oFog, r6.w, c8.x, c8.y
)";

// Objects with atmospheric scattering: the model vertex, lit as the models are, then seen
// through the air between it and the eye. The scattering rows give the view depth ("mW2Vz", a
// ten-thousandth of it; negative in front of the eye, as the engine's views look down -z), the
// main light's direction ("ldir"), the in-scatter colour with its phase constant ("insc"), the
// scatter-fog colour ("sfog") and, in "pr1", the fog density and the scatter fog's distance
// factor (both times log2(e), for exp) and the scattering switch. With the switch on the
// object's colour fades by exp(-density x depth) and takes the light scattered into the ray
// (Rayleigh: 1 + cos^2 of the angle between the ray and the light, times the main light's
// colour and a gain of 4, over what the air took away), and the scatter-fog colour covers
// exp(-factor x depth) of it; with the switch off the object draws as the plain model. The
// added light goes out in the second colour, which the scattering pixel program adds.
std::string ScatterModelVertex()
{
    return std::string(R"(// Objects: the model vertex with the scattering rows.
//@ mW2Vz float4 c23
//@ ldir float3 c24
//@ insc float3 c25
//@ sfog float3 c26
//@ pr1 float3 c27
)") + kModelVertexBody + R"(mul r3.xyz, r3, r4.x
dp4 r5.x, r0, c23
max r5.x, r5.x, -r5.x
mul r5.y, r5.x, c27.x
exp r6.x, -r5.y
mul r5.z, r5.x, c27.y
exp r6.y, -r5.z
dp3 r7.x, r3, c24
mad r7.x, r7.x, r7.x, c30.y
add r7.y, c30.y, -r6.x
mul r7.y, r7.y, r7.x
mul r7.y, r7.y, c30.z
mul r7.y, r7.y, c27.z
mul r8.xyz, c25, c12
mul r8.xyz, r8, r7.y
add r7.z, c30.y, -r6.y
mul r7.z, r7.z, c27.z
mad r8.xyz, c26, r7.z, r8
mul r7.w, r6.x, r6.y
add r7.w, r7.w, -c30.y
mad r7.w, r7.w, c27.z, c30.y
mul r2.xyz, r2, r7.w
mul oD0, r2, c22
mov r8.w, c30.x
mov oD1, r8
)";
}

const char* const kSceneryVertex = R"(// Far scenery: the object placed, viewed and projected by three matrices of its own (the far
// pass draws with a far plane of its own); one directional light. The scenery is modelled at a
// twentieth of its width and depth and stretched by its world matrix: it is fogged at a
// twentieth of its depth too (the view looks down -z), so that distant hills show through the
// haze of the near world.
//@ g_matL2W float4x4 c0
//@ g_matW2V float4x4 c4
//@ g_matV2C float4x4 c8
//@ ambLit float4 c12
//@ fog float4 c13
//@ litDir float4[2] c14
//@ litCol float4[2] c16
//@ cDiff float4 c18
//@ nDirLit int i0
vs_2_0
def c30, 0, 1, 0, -0.05
dcl_position v0
dcl_normal v1
dcl_texcoord v2
mul r11, v0.x, c0
mad r11, v0.y, c1, r11
mad r11, v0.z, c2, r11
mad r0, v0.w, c3, r11
mul r11, r0.x, c4
mad r11, r0.y, c5, r11
mad r11, r0.z, c6, r11
mad r1, r0.w, c7, r11
mul r11, r1.x, c8
mad r11, r1.y, c9, r11
mad r11, r1.z, c10, r11
mad oPos, r1.w, c11, r11
dp3 r2.x, v1, c14
max r2.x, -r2.x, c30.x
mad r3, c16, r2.x, c12
mul oD0, r3, c18
mov oT0.xy, v2
mul r4.x, r1.z, c30.w
mad oFog, r4.x, c13.x, c13.y
)";

const char* const kSkinVertex = R"(// Actors: the model vertex blended between two bones by its weight, lit by one directional
// light and the hemisphere light (packed as in the terrain program). The blend indices come as
// a colour whose blue byte holds the first bone and green byte the second: the colour arrives
// as 0..1 in z and y, so 765 scales each back to its bone's first of three rows. The first
// bone takes the weight, the second the rest.
//@ mL2W float4[60] c0
//@ mW2P float4x4 c60
//@ ambLit float4 c64
//@ fog float4 c65
//@ litDir float4[2] c66
//@ litCol float4[2] c68
//@ wmask float4 c70
//@ cDiff float4 c71
//@ bMatIdx float c72
//@ litAmb float4 c73
//@ nDirLit int i0
vs_2_0
def c90, 0, 1, 765, 0
def c91, 0.5, 0, 0, 0
dcl_position v0
dcl_normal v1
dcl_texcoord v2
dcl_blendweight v3
dcl_blendindices v4
mul r0.xy, v4.zy, c90.z
mul r0.xy, r0.xy, c72.x
mova a0.x, r0.x
dp4 r1.x, v0, c[a0.x + 0]
dp4 r1.y, v0, c[a0.x + 1]
dp4 r1.z, v0, c[a0.x + 2]
mova a0.x, r0.y
dp4 r6.x, v0, c[a0.x + 0]
dp4 r6.y, v0, c[a0.x + 1]
dp4 r6.z, v0, c[a0.x + 2]
add r1.xyz, r1, -r6
mad r1.xyz, r1, v3.x, r6
mov r1.w, c90.y
mul r11, r1.x, c60
mad r11, r1.y, c61, r11
mad r11, r1.z, c62, r11
mad oPos, r1.w, c63, r11
dp3 r2.x, v1, c66
max r2.x, -r2.x, c90.x
mad r3, c68, r2.x, c64
dp3 r4.x, v1, c67
mad r5, c69, r4.x, c73
mad r3, r5, c91.x, r3
mul oD0, r3, c71
mov oT0.xy, v2
mad oFog, r1.z, c65.x, c65.y
)";

const char* const kScatterPixel = R"(// Objects with scattering: ground texture times the lit colour and the material colour, plus
// the light the air scattered toward the eye.
//@ cDiff float4 c0
//@ g_Tex0 sampler2D s0
ps_2_0
dcl v0
dcl v1.xyz
dcl t0.xy
dcl_2d s0
texld r0, t0, s0
mul r0, r0, v0
mul r0, r0, c0
add r0.xyz, r0, v1
mov oC0, r0
)";

const char* const kCasterPixel = R"(// Shadow casters: black where a caster covers the map (the map is cleared to white), with
// the texture's alpha for alpha-tested casters.
//@ g_Tex0 sampler2D s0
ps_2_0
def c0, 0, 0, 0, 0
dcl t0.xy
dcl_2d s0
texld r0, t0, s0
mov r1, c0
mov r1.w, r0.w
mov oC0, r1
)";

bool Assemble(const char* name, const char* source, std::vector<uint32_t>& code)
{
    std::string error;
    if (AssembleShaderSource(source, code, error))
        return true;
    std::fprintf(stderr, "sample shaders: %s: %s\n", name, error.c_str());
    return false;
}

} // namespace

void AddSampleShaders(CDataFolderWriter& writer)
{
    S_SHADER_WRITER_DESC d;
    d.nVertexProfile = 16;     // vs_2_0
    d.nPixelProfile = 0x10010; // ps_2_0
    d.nPassCount = 1;
    // Control rows the programs read: "bSM", "nDirLit", "sdplane".
    d.nRowMask = (uint64_t(1) << 10) | (uint64_t(1) << 18) | (uint64_t(1) << 25);
    // Lighting entries: one directional light as the main light and one hemisphere light, linear
    // fog (formula 1) in its device form (the vertex programs write the fog factor, the device
    // blends in the fog colour); the second asks for shadow mode 1 (the shadow rule of bit 8
    // applies).
    d.lightingSets = {
        {0x000, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0},
        {0x100, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0},
    };
    d.passes = {{0, 0, 0}, {0, 1, 1}};
    // The ground texture in slot 1 on relative stage 0 with coordinate slot 0; the shadowed
    // variant uses one stage more for the shadow map.
    d.samplerTables = {{0, {{1, 0, 0, 0}}}, {0, {{1, 0, 0, 0}}}};
    d.vertexPrograms.resize(1);
    d.pixelPrograms.resize(2);
    if (!Assemble("terrain vertex", kTerrainVertex, d.vertexPrograms[0]) ||
        !Assemble("terrain pixel", kTerrainPixel, d.pixelPrograms[0]) ||
        !Assemble("terrain shadow pixel", kTerrainShadowPixel, d.pixelPrograms[1]))
        return;
    writer.AddFile(kTerrainShaderId, WriteShaderFile(d));
    AddSampleMaterialShaders(writer);
    AddSampleWater(writer);
    AddSampleSkyPrograms(writer);
    AddSampleEffectPrograms(writer);
}

namespace {

enum EVertexKind { VK_TERRAIN, VK_MODEL, VK_WAVING, VK_SKIN, VK_SCENERY, VK_SCATTER };

// One material shader file of the sample Data folder.
struct S_SAMPLE_SHADER {
    uint16_t nIndex;      // file id 0x04010000 + index
    EVertexKind eVertex;
    bool bShadowEntry;    // a second lighting entry with shadow
    bool bFixed;          // no pixel programs (pixel profile 0)
    bool bSkinning;       // an unskinned and an indexed skinning entry
    bool bWavingRows;     // reads the waving rows
    uint8_t nAccessoryRows; // accessories naming this many rows (one each) after the class's own
};

// The engine's accessories that each add one row: the rows that the game classes without rows
// of their own write the scattering values into. No program declares "txTrs01", so they scroll
// no texture coordinates.
const char* const kAccessoryNames[] = {"TexAnimationColor0", "TexAnimationColor1", "TexAnimationColor2",
                                       "TexAnimationColor3", "TexAnimationNormalMap"};

// Lighting entries: one directional main light and one hemisphere light, linear device fog (the
// vertex programs write the fog factor); the second with shadow mode 1.
constexpr std::array<uint32_t, 12> kLit = {0x000, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0};
constexpr std::array<uint32_t, 12> kLitShadow = {0x100, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0};

S_SHADER_WRITER_STAGE_SET Stages(uint32_t count)
{
    S_SHADER_WRITER_STAGE_SET s;
    s.nFlags = 0x08;
    s.nStageCount = count;
    for (uint32_t i = 1; i < count; ++i)
        s.ops[i] = {4, 4};
    return s;
}

} // namespace

// The material files of the rows the benchmark's main road draws first. Only the terrain and the
// far scenery receive the shadow map: the map only says where a caster covers the light, so a
// caster that received it would darken its own sunlit side, and the objects, trees and
// characters all cast.
void AddSampleMaterialShaders(CDataFolderWriter& writer)
{
    static const S_SAMPLE_SHADER kFiles[] = {
        // The four water shaders of slots 19 to 22 come with the sample water.
        {58, VK_MODEL, false, true, false, false, 0},               // fixed-function water
        {56, VK_SCATTER, false, false, false, false, 0},            // "STD-T0" objects
        {57, VK_MODEL, false, true, false, false, 0},
        {38, VK_SCENERY, true, false, false, false, 0},             // far scenery
        {49, VK_SCENERY, false, true, false, false, 0},
        {31, VK_TERRAIN, true, false, false, false, 0},             // terrain
        {32, VK_TERRAIN, false, true, false, false, 0},
        {28, VK_SCATTER, false, false, false, false, 0},            // objects
        {29, VK_MODEL, false, true, false, false, 0},
        // Trunks and leaves: the waving-scattering class writes its scattering rows into rows 8
        // to 12, after the waving class's eight: the files name five accessory rows.
        {40, VK_WAVING, false, false, false, true, 5},              // trunks
        {52, VK_WAVING, false, true, false, true, 0},
        {39, VK_WAVING, false, false, false, true, 5},              // leaves
        {51, VK_WAVING, false, true, false, true, 0},
        {6, VK_SKIN, false, false, true, false, 0},                 // actors
        {26, VK_SKIN, false, false, true, false, 0},
        {27, VK_SKIN, false, true, true, false, 0},
        {1, VK_SKIN, false, false, true, false, 0},                 // actors "CSTD"
        {30, VK_SKIN, false, false, true, false, 0},
        {33, VK_SKIN, false, true, true, false, 0},
        // The scattering class without rows of its own writes rows 0 to 4: five accessory rows.
        {54, VK_SKIN, false, false, true, false, 5},                // actors "LOW"
        {55, VK_SKIN, false, true, true, false, 0},
        // Actor tint flashes: the texture-factor class sets its colour as the texture factor on
        // stage 0, which only the fixed-function pixel stages read.
        {43, VK_SKIN, false, true, true, false, 0},
        {45, VK_SKIN, false, false, true, false, 0},
        // Built with the others although no renderer binds them: slot 12's scattering shader and
        // the plain shaders of slots 45 and 46.
        {24, VK_SCATTER, false, false, false, false, 0},
        {37, VK_MODEL, false, false, false, false, 0},
        {36, VK_MODEL, false, false, false, false, 0},
    };
    std::vector<uint32_t> terrainVs, modelVs, wavingVs, skinVs, sceneryVs, scatterVs, litPs, shadowPs, scatterPs;
    if (!Assemble("terrain vertex", kTerrainVertex, terrainVs) || !Assemble("model vertex", ModelVertex().c_str(), modelVs) ||
        !Assemble("scattering vertex", ScatterModelVertex().c_str(), scatterVs) ||
        !Assemble("scattering pixel", kScatterPixel, scatterPs) ||
        !Assemble("scenery vertex", kSceneryVertex, sceneryVs) ||
        !Assemble("waving vertex", kWavingVertex, wavingVs) || !Assemble("skin vertex", kSkinVertex, skinVs) ||
        !Assemble("lit pixel", kTerrainPixel, litPs) || !Assemble("shadow pixel", kTerrainShadowPixel, shadowPs))
        return;
    for (const S_SAMPLE_SHADER& f : kFiles) {
        S_SHADER_WRITER_DESC d;
        d.nVertexProfile = 16;
        d.nPixelProfile = f.bFixed ? 0 : 0x10010;
        d.nPassCount = 1;
        // "bSkin" "nBLoop" "wmask" "nStageNum" "texIdx" "bSM" "bMatIdx" "nDirLit" "sdplane"
        d.nRowMask = 0x04 | 0x08 | 0x10 | 0x20 | 0x40 | (uint64_t(1) << 10) | (uint64_t(1) << 11) |
                     (uint64_t(1) << 18) | (uint64_t(1) << 25);
        d.lightingSets.push_back(kLit);
        if (f.bShadowEntry && !f.bFixed)
            d.lightingSets.push_back(kLitShadow);
        if (f.bSkinning)
            d.skinningSets = {{0, 0, 0, 0}, {0, 2, 20, 0}};
        d.stageSets = {Stages(1), Stages(2)};
        d.samplerTables = {{0, {{1, 0, 0, 0}}}};
        d.vertexPrograms.push_back(f.eVertex == VK_TERRAIN ? terrainVs
                                   : f.eVertex == VK_WAVING ? wavingVs
                                   : f.eVertex == VK_SKIN   ? skinVs
                                   : f.eVertex == VK_SCENERY ? sceneryVs
                                   : f.eVertex == VK_SCATTER ? scatterVs
                                                            : modelVs);
        if (!f.bFixed) {
            d.pixelPrograms.push_back(f.eVertex == VK_SCATTER ? scatterPs : litPs);
            d.pixelPrograms.push_back(shadowPs);
        }
        // Pass order: lighting, skinning, texture stages.
        const size_t skins = f.bSkinning ? 2 : 1;
        for (size_t l = 0; l < d.lightingSets.size(); ++l)
            for (size_t k = 0; k < skins; ++k)
                for (size_t t = 0; t < d.stageSets.size(); ++t)
                    d.passes.push_back({0, static_cast<int16_t>(f.bFixed ? -1 : int(l)), 0});
        for (uint8_t i = 0; i < f.nAccessoryRows && i < std::size(kAccessoryNames); ++i) {
            S_SHADER_WRITER_ACCESSORY a;
            a.name = kAccessoryNames[i];
            d.accessories.push_back(a);
        }
        writer.AddFile(0x04010000u | f.nIndex, WriteShaderFile(d));
    }

    // The shadow caster: constant sets {alpha off, on} x {format kinds 1, 2}.
    std::vector<uint32_t> casterPs;
    if (!Assemble("caster pixel", kCasterPixel, casterPs))
        return;
    S_SHADER_WRITER_DESC c;
    c.nVertexProfile = 16;
    c.nPixelProfile = 0x10010;
    c.nPassCount = 1;
    c.nRowMask = 0x20 | (uint64_t(1) << 9); // "nStageNum" "vSAMap"
    S_SHADER_WRITER_STAGE_SET none;
    none.nFlags = 0x01;
    S_SHADER_WRITER_STAGE_SET alpha = Stages(1);
    alpha.nFlags = 0x101;
    alpha.ops[0] = {4, 4};
    c.stageSets = {none, alpha};
    c.nConstSetSize = 8;
    for (uint8_t kind : {1, 2})
        for (uint8_t on : {0, 1})
            c.constSets.push_back({on, 0, 0, 0, kind, 0, 0, 0});
    c.samplerTables = {{0, {}}};
    c.vertexPrograms.push_back(modelVs);
    c.pixelPrograms.push_back(casterPs);
    for (size_t i = 0; i < c.stageSets.size() * c.constSets.size(); ++i)
        c.passes.push_back({0, 0, 0});
    writer.AddFile(0x04010014u, WriteShaderFile(c));
}

namespace {

// Sky programs over the 24-byte sky vertex: position (float3), colour, texture coordinate.
const char* const kDomeVertex = R"(// Sky dome: view and projection, the dome scaled by its radius; the gradient is read at the
// column of the vertex's height (its ring) and the row of the time of day.
//@ g_matW2V float4x4 c0
//@ g_matV2C float4x4 c4
//@ g_vScaleFactor float4 c8
//@ g_vTexMove float4 c9
//@ g_vColor float4 c10
vs_2_0
def c20, 1, 0.75, 0, 0
dcl_position v0
dcl_color v1
dcl_texcoord v2
mul r0.xyz, v0, c8.x
mov r0.w, c20.x
mul r11, r0.x, c0
mad r11, r0.y, c1, r11
mad r11, r0.z, c2, r11
mad r1, r0.w, c3, r11
mul r11, r1.x, c4
mad r11, r1.y, c5, r11
mad r11, r1.z, c6, r11
mad oPos, r1.w, c7, r11
mul r2, v1, c10
mul oD0, r2, c8.y
mul r3.x, v2.y, c20.y
mov r3.y, c9.x
mov oT0.xy, r3
)";

const char* const kObjectSkyVertex = R"(// Sun glow, moon and simple clouds: a placed sky mesh coloured by the sun colour.
//@ g_matL2W float4x4 c0
//@ g_matW2V float4x4 c4
//@ g_matV2C float4x4 c8
//@ g_vSunColor float4 c12
//@ g_vTexMove float4 c13
vs_2_0
dcl_position v0
dcl_color v1
dcl_texcoord v2
mul r11, v0.x, c0
mad r11, v0.y, c1, r11
mad r11, v0.z, c2, r11
mad r0, v0.w, c3, r11
mul r11, r0.x, c4
mad r11, r0.y, c5, r11
mad r11, r0.z, c6, r11
mad r1, r0.w, c7, r11
mul r11, r1.x, c8
mad r11, r1.y, c9, r11
mad r11, r1.z, c10, r11
mad oPos, r1.w, c11, r11
mul oD0, v1, c12
add oT0.xy, v2, c13
)";

const char* const kBlobVertex = R"(// Blob shadows: a quad placed on the ground, coloured by the blob's strength.
//@ g_matL2W float4x4 c0
//@ g_matW2C float4x4 c4
//@ g_vColor float4 c8
//@ g_vTexMove float4 c9
vs_2_0
dcl_position v0
dcl_color v1
dcl_texcoord v2
mul r11, v0.x, c0
mad r11, v0.y, c1, r11
mad r11, v0.z, c2, r11
mad r0, v0.w, c3, r11
mul r11, r0.x, c4
mad r11, r0.y, c5, r11
mad r11, r0.z, c6, r11
mad oPos, r0.w, c7, r11
mul oD0, v1, c8
add oT0.xy, v2, c9
)";

const char* const kCloudVertex = R"(// High-quality clouds: the placed cloud mesh with its colour and moved coordinates.
//@ g_matL2W float4x4 c0
//@ g_matW2V float4x4 c4
//@ g_matV2C float4x4 c8
//@ g_vColor float4 c12
//@ g_vTexMove float4 c13
vs_2_0
dcl_position v0
dcl_color v1
dcl_texcoord v2
mul r11, v0.x, c0
mad r11, v0.y, c1, r11
mad r11, v0.z, c2, r11
mad r0, v0.w, c3, r11
mul r11, r0.x, c4
mad r11, r0.y, c5, r11
mad r11, r0.z, c6, r11
mad r1, r0.w, c7, r11
mul r11, r1.x, c8
mad r11, r1.y, c9, r11
mad r11, r1.z, c10, r11
mad oPos, r1.w, c11, r11
mul oD0, v1, c12
add oT0.xy, v2, c13
mov oT1.xy, v2
)";

const char* const kCloudPrePassVertex = R"(// Cloud pre-pass: a full-target quad passed through.
//@ g_vColor float4 c0
//@ g_vTexMove float4 c1
vs_2_0
dcl_position v0
dcl_color v1
dcl_texcoord v2
mov oPos, v0
mul oD0, v1, c0
add oT0.xy, v2, c1
)";

const char* const kStarVertex = R"(// Stars: point sprites on the sky sphere, faded by the visibility.
//@ g_matL2W float4x4 c0
//@ g_matW2V float4x4 c4
//@ g_matV2C float4x4 c8
//@ g_vData1 float4 c12
vs_2_0
dcl_position v0
dcl_psize v1
dcl_color v2
dcl_normal v3
mul r11, v0.x, c0
mad r11, v0.y, c1, r11
mad r11, v0.z, c2, r11
add r0, r11, c3
mul r11, r0.x, c4
mad r11, r0.y, c5, r11
mad r11, r0.z, c6, r11
mad r1, r0.w, c7, r11
mul r11, r1.x, c8
mad r11, r1.y, c9, r11
mad r11, r1.z, c10, r11
mad oPos, r1.w, c11, r11
mul oD0, v2, c12.y
mov oPts, v1.x
)";

const char* const kTexturedSkyPixel = R"(// Sky texture times the vertex colour.
//@ g_Tex0 sampler2D s0
ps_2_0
dcl v0
dcl t0.xy
dcl_2d s0
texld r0, t0, s0
mul r0, r0, v0
mov oC0, r0
)";

const char* const kCloudPixel = R"(// Clouds: cover and density shape the cloud texture; the sun direction brightens it.
//@ g_vCloudVariable float4 c0
//@ g_vAnimateSpd float4 c1
//@ g_vSunPosition float4 c2
//@ g_Tex0 sampler2D s0
//@ g_Pre sampler2D s1
ps_2_0
def c10, 1, 0, 0, 0
dcl v0
dcl t0.xy
dcl t1.xy
dcl_2d s0
dcl_2d s1
add r2.xy, t0, c1
texld r0, r2, s0
texld r1, t1, s1
add r0.w, r0.w, -c0.x
mul_sat r0.w, r0.w, c0.y
mad r0.xyz, r1, c2.w, r0
mul r0, r0, v0
mov oC0, r0
)";

const char* const kCloudPrePassPixel = R"(// Cloud pre-pass: the cloud texture moved by the wind and thinned by the cover.
//@ g_vCloudVariable float4 c0
//@ g_vAnimateSpd float4 c1
//@ g_Tex0 sampler2D s0
ps_2_0
dcl v0
dcl t0.xy
dcl_2d s0
add r1.xy, t0, c1
texld r0, r1, s0
add r0, r0, -c0.x
mul_sat r0, r0, c0.y
mul r0, r0, v0
mov oC0, r0
)";

// The 52-byte vertex of the precipitation fields, as these programs declare it: position (x, y0,
// z) at 0; texture coordinate 0 (top, phase, height range) at 12; texture coordinate 1 (speed,
// length or size, texture v or spin angle, 0 or sway) at 24; texture coordinate 2 (the corner,
// -1 or 1 on each axis) at 40; the colour at 48. A particle falls from top through the height
// range and starts over at the top; the fallen part is frc((top - y0 + speed x time) / range +
// phase) of the range.
// The parts the two precipitation programs share: the vertex read into r4 to r8 (r4 the field
// data); the particle's centre in r1 from the part of the height range it has fallen; r1 taken
// to clip space.
const std::string kPrecipitationInputs = R"(dcl_position v0
dcl_texcoord0 v1
dcl_texcoord1 v2
dcl_texcoord2 v3
dcl_color v4
mov r5, v0
mov r6, v1
mov r7, v2
mov r8, v3
mov r4, c8
)";
const std::string kPrecipitationFall = R"(rcp r0.w, r6.z
add r0.x, r6.x, -r5.y
mad r0.x, r7.x, r4.y, r0.x
mad r0.x, r0.x, r0.w, r6.y
frc r0.x, r0.x
mad r1.y, -r0.x, r6.z, r6.x
mov r1.xz, r5.xz
)";
const std::string kPrecipitationProject = R"(mul r11, r1.x, c0
mad r11, r1.y, c1, r11
mad r11, r1.z, c2, r11
mad oPos, r1.w, c3, r11
)";

const std::string kStreakVertex = R"(// Rain streaks: vertical quads facing the camera, streakParam long and lengthParam x
// streakParam wide; alpha = vertex alpha x thirdParam x intensity.
//@ g_matW2C float4x4 c0
//@ g_matL2W float4x4 c4
//@ g_afData float4 c8
vs_2_0
def c20, 0.5, 1, 0, 0
)"
    + kPrecipitationInputs
    + kPrecipitationFall + R"(mul r2.x, r8.x, r7.y
mul r2.x, r2.x, r4.x
mul r2.y, r8.y, r4.x
mul r2.y, r2.y, c20.x
mad r1.xyz, r2.x, c4, r1
mad r1.xyz, r2.y, c5, r1
mov r1.w, c20.y
)"
    + kPrecipitationProject + R"(mov r3, c20
mad oT0.x, r8.x, r3.x, r3.x
mov oT0.y, r7.z
mov r9, v4
mul r9.w, r9.w, r4.z
mul r9.w, r9.w, r4.w
mov oD0, r9
)";

const std::string kFlakeVertex = R"(// Flakes: quads facing the camera, size x flakeParam across, swaying sideways by sway
// (a triangle wave of time x thirdParam + phase) and turning about their upright axis (the
// width follows a triangle wave of the spin angle + time); the colour is the vertex colour
// times g_vColor, faded out towards g_vAlphaDist.x from the camera and scaled by intensity.
//@ g_matW2C float4x4 c0
//@ g_matL2W float4x4 c4
//@ g_afData float4 c8
//@ g_vCameraPos float4 c9
//@ g_vAlphaDist float4 c10
//@ g_vColor float4 c11
vs_2_0
def c20, 0.5, 1, 0, 0.15915494
def c21, 2, -1, 0.7, 0.3
)"
    + kPrecipitationInputs + R"(mov r3, c21
)"
    + kPrecipitationFall + R"(mad r0.z, r4.y, r4.z, r6.y
frc r0.z, r0.z
mad r0.z, r0.z, r3.x, r3.y
max r0.z, r0.z, -r0.z
mad r0.z, r0.z, r3.x, r3.y
mul r0.z, r0.z, r7.w
add r1.x, r1.x, r0.z
mul r2.x, r4.y, c20.w
mad r2.x, r7.z, c20.w, r2.x
frc r2.x, r2.x
mad r2.x, r2.x, r3.x, r3.y
max r2.x, r2.x, -r2.x
mad r2.x, r2.x, r3.z, r3.w
mul r2.y, r7.y, r4.x
mul r2.z, r8.x, r2.y
mul r2.z, r2.z, r2.x
mul r2.w, r8.y, r2.y
mad r1.xyz, r2.z, c4, r1
mad r1.xyz, r2.w, c5, r1
mov r1.w, c20.y
add r10.xyz, r1, -c9
dp3 r10.w, r10, r10
rsq r10.w, r10.w
rcp r10.w, r10.w
mov r9, c10
rcp r9.x, r9.x
mul r10.w, r10.w, r9.x
add_sat r10.w, c20.y, -r10.w
mul r10.w, r10.w, r9.w
mov r9, v4
mul r9, r9, c11
mul r9.w, r9.w, r10.w
mov oD0, r9
)"
    + kPrecipitationProject + R"(mov r3, c20
mad oT0.xy, r8.xy, r3.x, r3.x
)";

const char* const kParticlePixel = R"(// Streaks and flakes: the particle texture times the vertex colour.
//@ g_Tex0 sampler2D s0
ps_2_0
dcl v0
dcl t0.xy
dcl_2d s0
texld r0, t0, s0
mul r0, r0, v0
mov oC0, r0
)";

const char* const kBeamVertex = R"(// Beams: the band strip placed by the band matrix and projected; the colour is the kind's,
// the texture strip moved to the current frame. g_vInfo (the squared length) is not needed.
//@ g_matL2W float4x4 c0
//@ g_matW2C float4x4 c4
//@ g_vColor float4 c8
//@ g_vTexMove float4 c9
//@ g_vInfo float4 c10
vs_2_0
dcl_position v0
dcl_color v1
dcl_texcoord v2
mul r11, v0.x, c0
mad r11, v0.y, c1, r11
mad r11, v0.z, c2, r11
add r0, r11, c3
mul r11, r0.x, c4
mad r11, r0.y, c5, r11
mad r11, r0.z, c6, r11
mad oPos, r0.w, c7, r11
mul oD0, v1, c8
add oT0.x, v2.x, c9.x
mov oT0.y, v2.y
)";

std::vector<uint8_t> CodeBytes(const std::vector<uint32_t>& code)
{
    std::vector<uint8_t> b(code.size() * 4);
    for (size_t i = 0; i < code.size(); ++i)
        for (int k = 0; k < 4; ++k)
            b[4 * i + k] = static_cast<uint8_t>(code[i] >> (8 * k));
    return b;
}

} // namespace

void AddSampleSkyPrograms(CDataFolderWriter& writer)
{
    const struct {
        uint16_t nIndex;
        const char* pName;
        const char* pSource;
    } programs[] = {
        {8, "dome vertex", kDomeVertex},          {2, "dome pixel", kTexturedSkyPixel},
        {7, "cloud vertex", kCloudVertex},        {3, "cloud pixel", kCloudPixel},
        {35, "pre-pass vertex", kCloudPrePassVertex}, {34, "pre-pass pixel", kCloudPrePassPixel},
        {9, "glow vertex", kObjectSkyVertex},     {4, "glow pixel", kTexturedSkyPixel},
        {44, "star vertex", kStarVertex},         {47, "blob vertex", kBlobVertex},
    };
    for (const auto& p : programs) {
        std::vector<uint32_t> code;
        if (Assemble(p.pName, p.pSource, code))
            writer.AddFile(0x04010000u | p.nIndex, CodeBytes(code));
    }
}

void AddSampleEffectPrograms(CDataFolderWriter& writer)
{
    const struct {
        uint16_t nIndex;
        const char* pName;
        const char* pSource;
    } programs[] = {
        {53, "beam vertex", kBeamVertex},
        {16, "streak vertex", kStreakVertex.c_str()},
        {15, "streak pixel", kParticlePixel},
        {17, "flake vertex", kFlakeVertex.c_str()},
    };
    for (const auto& p : programs) {
        std::vector<uint32_t> code;
        if (Assemble(p.pName, p.pSource, code))
            writer.AddFile(0x04010000u | p.nIndex, CodeBytes(code));
    }
}

} // namespace tools
