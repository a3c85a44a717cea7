/*
 * Makes the built-in shader programs from code compiled into the executable and hands them out by
 * enum value. CreateBuiltinPrograms walks a table of descriptions, and for each row a program
 * object creates its vertex or pixel shader and resolves its constants to handles. The finished
 * objects sit in one static array, owned here until ReleaseBuiltinPrograms. Callers must cope with
 * a null program, both before creation and for a row that failed.
 */
#include "Client/Render/Shaders/BuiltinPrograms.h"

#include <new>

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"

namespace {

// Each initialiser list is written by ShaderBuild from the source of the same name in ShaderCode/.
const uint32_t kEffRibbon[] = {
#include "EffRibbon.inc"
};
const uint32_t kEffBillboard[] = {
#include "EffBillboard.inc"
};
const uint32_t kEffRotatedBillboard[] = {
#include "EffRotatedBillboard.inc"
};
const uint32_t kEffStreak[] = {
#include "EffStreak.inc"
};
const uint32_t kEffSprite[] = {
#include "EffSprite.inc"
};
const uint32_t kEffBand[] = {
#include "EffBand.inc"
};
const uint32_t kEffScreenQuad[] = {
#include "EffScreenQuad.inc"
};
const uint32_t kEffModulate[] = {
#include "EffModulate.inc"
};
const uint32_t kEffTexture[] = {
#include "EffTexture.inc"
};
const uint32_t kEffColor[] = {
#include "EffColor.inc"
};

// One table row: the shader code, whether it is a pixel shader, and its constant names, of which
// only the first nNames are read.
struct S_BUILTIN_DESC {
    const uint32_t* pCode;
    bool bPixel;
    const char* apNames[kMaxBuiltinHandles];
    int nNames;
};

// Rows follow EBuiltinProgram, whose value indexes both this table and s_apPrograms. The names in
// a row follow that program's constant enum: BILLBOARD_COLOR is 4, and g_vColor is the fifth name
// in both billboard rows. Reordering either side alone would make callers set the wrong constant.
const S_BUILTIN_DESC kBuiltins[kBuiltinProgramCount] = {
    {kEffRibbon, false, {"g_avPosition", "g_avTexCoord", "g_matL2W", "g_matW2C", "g_vColor", "g_vVectorOffset"}, 6},
    {kEffBillboard, false, {"g_matW2V", "g_matV2C", "g_avPosition", "g_avTexCoord", "g_vColor", "g_vSize"}, 6},
    {kEffRotatedBillboard,
     false,
     {"g_matW2V", "g_matV2C", "g_avPosition", "g_avTexCoord", "g_vColor", "g_vSize", "g_avRotation"},
     7},
    {kEffStreak, false, {"g_matW2V", "g_matV2C", "g_vPosition", "g_vVector", "g_vColor"}, 5},
    {kEffSprite, false, {"g_matL2W", "g_matW2C", "g_vTexCoord", "g_vColor", "g_vSize"}, 5},
    {kEffBand, false, {"g_avPosition", "g_matW2C", "g_vColor", "g_fZValue"}, 4},
    {kEffScreenQuad, false, {"g_vTexCoord"}, 1},
    {kEffModulate, true, {"g_texture"}, 1},
    {kEffTexture, true, {"g_texture"}, 1},
    {kEffColor, true, {"g_vColor"}, 1},
};

CBuiltinProgram* s_apPrograms[kBuiltinProgramCount] = {};

} // namespace

bool CBuiltinProgram::Create(qel2::CDX9GraphicsDevice* device, const uint32_t* code, bool pixel,
                             const char* const* names, int count)
{
    // Released before the arguments are checked, so a refused call also leaves the object empty.
    Release();
    // The upper bound keeps the lookup loop inside m_ahHandles, which has room for 7.
    if (!device || !code || count < 0 || count > kMaxBuiltinHandles)
        return false;
    const qel2::CDX9ShaderConstTable* table = nullptr;
    if (pixel) {
        m_pPixel = device->CreatePixelShader(reinterpret_cast<const DWORD*>(code));
        table = m_pPixel;
    } else {
        m_pVertex = device->CreateVertexShader(reinterpret_cast<const DWORD*>(code));
        table = m_pVertex;
    }
    if (!table) {
        Release();
        return false;
    }
    for (int i = 0; i < count; ++i) {
        m_ahHandles[i] = table->GetConstantByName(names[i]);
        // One missing name gives up the whole program, so callers of a finished one need not test
        // its handles one by one.
        if (!m_ahHandles[i]) {
            Release();
            return false;
        }
    }
    // Set last, because GetHandle answers null for an index at or past this count.
    m_nHandles = count;
    return true;
}

void CBuiltinProgram::Release()
{
    if (m_pVertex)
        m_pVertex->Release();
    if (m_pPixel)
        m_pPixel->Release();
    // Clearing the pointers lets Release run again, as it does when the destructor follows a
    // failed Create, without releasing a shader twice.
    m_pVertex = nullptr;
    m_pPixel = nullptr;
    for (D3DXHANDLE& h : m_ahHandles)
        h = nullptr;
    m_nHandles = 0;
    m_pDevice = nullptr;
}

bool CreateBuiltinPrograms(qel2::CDX9GraphicsDevice* device)
{
    ReleaseBuiltinPrograms();
    bool ok = true;
    for (int i = 0; i < kBuiltinProgramCount; ++i) {
        CBuiltinProgram* program = new (std::nothrow) CBuiltinProgram;
        if (!program) {
            ok = false;
            // The loop goes on after a failure, so the other programs are still made and only this
            // slot stays null.
            continue;
        }
        const S_BUILTIN_DESC& d = kBuiltins[i];
        if (!program->Create(device, d.pCode, d.bPixel, d.apNames, d.nNames)) {
            delete program;
            ok = false;
            continue;
        }
        s_apPrograms[i] = program;
    }
    return ok;
}

void ReleaseBuiltinPrograms()
{
    for (CBuiltinProgram*& program : s_apPrograms) {
        delete program;
        program = nullptr;
    }
}

CBuiltinProgram* GetBuiltinProgram(EBuiltinProgram program)
{
    // The lower bound matters because the enum is based on a signed int and can carry a negative
    // number.
    return program >= 0 && program < kBuiltinProgramCount ? s_apPrograms[program] : nullptr;
}
