#include "tools/DataBuilder/SampleShaders.h"

#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/ShaderAssembler.h"
#include "tools/DataWriters/ShaderFileWriter.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tools {

namespace {

constexpr uint32_t kTerrainShaderId = 0x04010019;

// Terrain vertex: position (float3), normal (float3), colour (D3DCOLOR), texture coordinate
// (float2). Lit by the first directional light over the ambient colour, fogged by distance.
const char* const kTerrainVertex = R"(// Terrain: world position, one directional light, distance fog, shadow-map coordinates.
//@ mW2P float4x4 c0
//@ mL2W float4[3] c4
//@ ambLit float4 c7
//@ fog float4 c8
//@ vEye float4 c9
//@ litDir float4[2] c10
//@ litCol float4[2] c12
//@ mW2S float4x4[2] c14
//@ nDirLit int i0
vs_2_0
def c30, 0, 1, 0, 0
dcl_position v0
dcl_normal v1
dcl_color v2
dcl_texcoord v3
dp4 r0.x, v0, c4
dp4 r0.y, v0, c5
dp4 r0.z, v0, c6
mov r0.w, c30.y
m4x4 oPos, r0, c0
dp3 r1.x, v1, c10
max r1.x, -r1.x, c30.x
mad r2, c12, r1.x, c7
mul oD0, r2, v2
mov oT0.xy, v3
m4x4 oT1, r0, c14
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

const char* const kTerrainShadowPixel = R"(// Terrain with the shadow map darkening the lit colour.
//@ cDiff float4 c0
//@ sdplane float4 c2
//@ bSM bool[3] b0
//@ g_Tex0 sampler2D s0
//@ g_Shadow sampler2D s1
ps_2_0
dcl v0
dcl t0.xy
dcl t1
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
texldp r1, t1, s1
mul r0, r0, v0
mul r0, r0, c0
mul r0.xyz, r0, r1.x
mov oC0, r0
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
    // Lighting entries: one directional light as the main light, linear fog (formula 1); the
    // second asks for shadow mode 1 (the shadow rule of bit 8 applies).
    d.lightingSets = {
        {0x000, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0},
        {0x100, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0},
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
}

} // namespace tools
