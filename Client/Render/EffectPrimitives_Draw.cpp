// Begin, Draw and End of the effect primitive kinds.
#include "Client/Render/EffectPrimitives.h"

#include <cmath>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Render/Shaders/BuiltinPrograms.h"
#include "Client/Base/VectorMath.h"

namespace {

constexpr uint32_t kTriangleStrip = 4;
constexpr uint32_t kCompareLess = 1;
// Upper limit for the quad count of both billboard kinds. It also sizes the sine and cosine buffer
// in DrawRotatedBillboard, at two floats per quad.
constexpr uint32_t kMaxQuads = 4;
// Longest streak that DrawStreak accepts. It equals the factor applied to the alpha there, so an
// alpha of 1.0 asks for exactly 64 steps.
constexpr uint32_t kMaxSteps = 64;

// Begin indexes this by primitive kind, so the entries have to stay in the order of the kind
// values. The Draw methods name their program directly instead of looking here, so a changed entry
// has to be changed there too, or constants would be set through another program's handles.
const EBuiltinProgram kKindPrograms[kEffectPrimitiveKindCount] = {
    BUILTIN_RIBBON, BUILTIN_BILLBOARD, BUILTIN_ROTATED_BILLBOARD, BUILTIN_STREAK, BUILTIN_SPRITE, BUILTIN_BAND,
};

const float* Floats(const S_MATRIX44& m)
{
    return &m.m[0][0];
}

const float* Floats(const S_VECTOR4& v)
{
    return &v.x;
}

// Treats an array of vectors as one run of floats, which holds because S_VECTOR4 is four floats
// without padding.
const float* Floats(const S_VECTOR4* v)
{
    return &v->x;
}

} // namespace

// Sets what all records of one kind share: shaders, vertex declaration, camera matrices and
// geometry. The Draw methods then send only per-record constants, so they rely on a Begin of the
// same kind before them and an End after the last record.
void CEffectPrimitives::Begin(int kind, qel2::CDX9GraphicsDevice* device, const qel2::S_CAMERA& camera)
{
    // The kind is used as an index into kKindPrograms and m_aKinds below, so this test has to come
    // before both.
    if (!device || !IsKindReady(kind))
        return;
    CBuiltinProgram* program = GetBuiltinProgram(kKindPrograms[kind]);
    CBuiltinProgram* modulate = GetBuiltinProgram(BUILTIN_MODULATE);
    if (!program || !modulate)
        return;
    program->m_pDevice = device;
    modulate->m_pDevice = device;
    device->SetVertexShader(program->GetVertexShader());
    // The vertex shader differs by kind, while the pixel shader is the modulate program for all of
    // them.
    device->SetPixelShader(modulate->GetPixelShader());
    device->SetVertexDeclaration(m_aKinds[kind].pDeclaration);
    switch (kind) {
    case PRIMITIVE_RIBBON:
        device->SetVertexShaderMatrix(program->GetHandle(RIBBON_W2C), Floats(camera.mViewProjection));
        device->SetVertexStream(0, m_pRibbonStrip, 8, 0);
        break;
    case PRIMITIVE_BILLBOARD:
    case PRIMITIVE_ROTATED_BILLBOARD:
        // Both billboard kinds share the handle names and the quad geometry. The lookup goes
        // through the program chosen for the kind, so the same case serves both. View and
        // projection are sent separately here and for streaks, where the other kinds take their
        // product.
        device->SetVertexShaderMatrix(program->GetHandle(BILLBOARD_W2V), Floats(camera.mView));
        device->SetVertexShaderMatrix(program->GetHandle(BILLBOARD_V2C), Floats(camera.mProjection));
        device->SetVertexStream(0, m_QuadGeometry.GetVertices(), 8, 0);
        device->SetIndexStream(m_QuadGeometry.GetIndices());
        break;
    case PRIMITIVE_STREAK:
        device->SetVertexShaderMatrix(program->GetHandle(STREAK_W2V), Floats(camera.mView));
        device->SetVertexShaderMatrix(program->GetHandle(STREAK_V2C), Floats(camera.mProjection));
        device->SetVertexStream(0, m_pStreakVertices, 8, 0);
        device->SetIndexStream(m_pStreakIndices);
        break;
    case PRIMITIVE_SPRITE:
        device->SetVertexShaderMatrix(program->GetHandle(SPRITE_W2C), Floats(camera.mViewProjection));
        device->SetVertexStream(0, m_QuadGeometry.GetVertices(), 8, 0);
        device->SetIndexStream(m_QuadGeometry.GetIndices());
        break;
    case PRIMITIVE_BAND:
        device->SetVertexShaderMatrix(program->GetHandle(BAND_W2C), Floats(camera.mViewProjection));
        device->SetVertexStream(0, m_pBandStrip, 4, 0);
        // DrawBand works out a depth on the CPU and needs this matrix. The flag marks it as valid
        // until End clears it, so a band drawn outside the pair is skipped.
        m_mBandViewProjection = camera.mViewProjection;
        m_bHaveBandViewProjection = true;
        device->SetZWriteEnable(true);
        device->SetZFunc(kCompareLess);
        break;
    default:
        break;
    }
}

void CEffectPrimitives::End(int kind, qel2::CDX9GraphicsDevice* device)
{
    if (!device)
        return;
    // Flushed while the shaders of the kind are still set, since draws held in the batch depend on
    // them.
    device->FlushBatch();
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    if (kind == PRIMITIVE_BAND) {
        m_mBandViewProjection = {};
        m_bHaveBandViewProjection = false;
    }
}

// Picks the record type from the kind alone. The static_cast checks nothing, so the kind must
// match the record's real type or the wrong fields are read. An unknown kind draws nothing, and a
// null device is left to the method called.
void CEffectPrimitives::Draw(int kind, qel2::CDX9GraphicsDevice* device, const S_EFFECT_OBJ* record)
{
    if (!record)
        return;
    switch (kind) {
    case PRIMITIVE_RIBBON:
        DrawRibbon(device, *static_cast<const S_EFFECT_RIBBON*>(record));
        break;
    case PRIMITIVE_BILLBOARD:
        DrawBillboard(device, *static_cast<const S_EFFECT_BILLBOARD*>(record));
        break;
    case PRIMITIVE_ROTATED_BILLBOARD:
        DrawRotatedBillboard(device, *static_cast<const S_EFFECT_ROTATED_BILLBOARD*>(record));
        break;
    case PRIMITIVE_STREAK:
        DrawStreak(device, *static_cast<const S_EFFECT_STREAK*>(record));
        break;
    case PRIMITIVE_SPRITE:
        DrawSprite(device, *static_cast<const S_EFFECT_SPRITE*>(record));
        break;
    case PRIMITIVE_BAND:
        DrawBand(device, *static_cast<const S_EFFECT_BAND*>(record));
        break;
    default:
        break;
    }
}

void CEffectPrimitives::DrawQuads(qel2::CDX9GraphicsDevice* device, uint32_t quads)
{
    // Each quad has 4 vertices and 4 strip indices, with 2 more indices joining it to the next
    // quad: 4n + 2(n - 1) = 6n - 2. One quad gives 4 vertices and 4 indices, four quads give 16
    // and 22. The count must be at least 1, because 0 would wrap the unsigned subtraction to a
    // huge number.
    device->DrawIndexed(kTriangleStrip, 0, 4 * quads, 0, 6 * quads - 2);
}

void CEffectPrimitives::DrawRibbon(qel2::CDX9GraphicsDevice* device, const S_EFFECT_RIBBON& r)
{
    CBuiltinProgram* program = GetBuiltinProgram(BUILTIN_RIBBON);
    if (!device || !IsKindReady(PRIMITIVE_RIBBON) || !program)
        return;
    // Turned about x, then y, then z, then scaled along the world axes, then placed.
    S_MATRIX44 world;
    RotationFromAngles(&world, r.afAngles);
    // Points are row vectors here, with the translation in the last row, so scaling the columns
    // applies the scale after the rotation. Scaling the rows instead would stretch the ribbon
    // along its own turned axes.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            world.m[row][col] *= r.afScale[col];
    }
    world.m[3][0] = r.vPosition.x;
    world.m[3][1] = r.vPosition.y;
    world.m[3][2] = r.vPosition.z;
    world.m[3][3] = 1.0f;
    device->SetVertexShaderMatrix(program->GetHandle(RIBBON_L2W), Floats(world));
    device->SetVertexShaderVectorArray(program->GetHandle(RIBBON_POSITION), 8, Floats(r.avPositions));
    device->SetVertexShaderVectorArray(program->GetHandle(RIBBON_TEXCOORD), 8, Floats(r.avTexCoords));
    device->SetVertexShaderVector(program->GetHandle(RIBBON_COLOR), Floats(r.vColor));
    device->SetVertexShaderVector(program->GetHandle(RIBBON_OFFSET), Floats(r.vOffset));
    SetEffectBlendMode(r.nBlendMode, device);
    // Nothing is drawn if the texture cannot be bound. The constants already sent do no harm to
    // the next ribbon, which sets all of them again.
    if (BindEffectTexture(r.nTexture, device))
        device->Draw(kTriangleStrip, 0, 16);
}

void CEffectPrimitives::DrawBillboard(qel2::CDX9GraphicsDevice* device, const S_EFFECT_BILLBOARD& r)
{
    CBuiltinProgram* program = GetBuiltinProgram(BUILTIN_BILLBOARD);
    if (!device || !IsKindReady(PRIMITIVE_BILLBOARD) || !program)
        return;
    const uint32_t n = r.nQuadCount;
    // A bad count drops the whole record instead of being clamped. The test limits how many array
    // elements are read and keeps zero away from DrawQuads.
    if (n < 1 || n > kMaxQuads)
        return;
    device->SetVertexShaderVectorArray(program->GetHandle(BILLBOARD_POSITION), n, Floats(r.avPositions));
    device->SetVertexShaderVectorArray(program->GetHandle(BILLBOARD_TEXCOORD), n, Floats(r.avTexRects));
    device->SetVertexShaderVector(program->GetHandle(BILLBOARD_COLOR), Floats(r.vColor));
    device->SetVertexShaderFloatArray(program->GetHandle(BILLBOARD_SIZE), 2, r.afSize);
    SetEffectBlendMode(r.nBlendMode, device);
    if (BindEffectTexture(r.nTexture, device))
        DrawQuads(device, n);
}

void CEffectPrimitives::DrawRotatedBillboard(qel2::CDX9GraphicsDevice* device, const S_EFFECT_ROTATED_BILLBOARD& r)
{
    CBuiltinProgram* program = GetBuiltinProgram(BUILTIN_ROTATED_BILLBOARD);
    if (!device || !IsKindReady(PRIMITIVE_ROTATED_BILLBOARD) || !program)
        return;
    const uint32_t n = r.nQuadCount;
    if (n < 1 || n > kMaxQuads)
        return;
    float rotation[kMaxQuads * 2];
    for (uint32_t i = 0; i < n; ++i) {
        // The pairs are packed sine first, then cosine, with angles in radians. Quad 2 fills
        // elements 4 and 5.
        rotation[i * 2] = std::sin(r.afAngles[i]);
        rotation[i * 2 + 1] = std::cos(r.afAngles[i]);
    }
    device->SetVertexShaderVectorArray(program->GetHandle(BILLBOARD_POSITION), n, Floats(r.avPositions));
    device->SetVertexShaderVectorArray(program->GetHandle(BILLBOARD_TEXCOORD), n, Floats(r.avTexRects));
    device->SetVertexShaderFloat2Array(program->GetHandle(BILLBOARD_ROTATION), n, rotation);
    device->SetVertexShaderVector(program->GetHandle(BILLBOARD_COLOR), Floats(r.vColor));
    device->SetVertexShaderFloatArray(program->GetHandle(BILLBOARD_SIZE), 2, r.afSize);
    SetEffectBlendMode(r.nBlendMode, device);
    if (BindEffectTexture(r.nTexture, device))
        DrawQuads(device, n);
}

// Draws each streak of the record as a strip of n steps, with colour, blend mode and texture set
// once for all of them. An alpha of 0.5 gives 32 steps, so 128 vertices and 190 indices per
// streak.
void CEffectPrimitives::DrawStreak(qel2::CDX9GraphicsDevice* device, const S_EFFECT_STREAK& r)
{
    CBuiltinProgram* program = GetBuiltinProgram(BUILTIN_STREAK);
    if (!device || !IsKindReady(PRIMITIVE_STREAK) || !program)
        return;
    // The alpha sets how many steps are drawn: below 1/64 none. A negative or non-finite alpha
    // (a broken record) draws nothing either.
    const float steps = r.vColor.w * 64.0f;
    // Written as a negated comparison so that NaN, which fails every ordered comparison, also
    // returns here.
    if (!(steps >= 1.0f))
        return;
    // Capped before the cast, because converting a float too large for the integer is undefined;
    // infinity ends up here as well. The cap of 65 is one past the limit, so the next test rejects
    // it. An alpha of 1.01 gives 64.64 and still draws 64 steps, while 1.02 gives 65.28 and draws
    // nothing.
    const uint32_t n = steps >= static_cast<float>(kMaxSteps + 1) ? kMaxSteps + 1 : static_cast<uint32_t>(steps);
    if (n > kMaxSteps || r.nStreakCount > kMaxStreaksPerRecord)
        return;
    device->SetVertexShaderVector(program->GetHandle(STREAK_COLOR), Floats(r.vColor));
    SetEffectBlendMode(r.nBlendMode, device);
    if (!BindEffectTexture(r.nTexture, device))
        return;
    for (uint32_t i = 0; i < r.nStreakCount; ++i) {
        device->SetVertexShaderVector(program->GetHandle(STREAK_POSITION), Floats(r.avHeads[i]));
        device->SetVertexShaderVector(program->GetHandle(STREAK_VECTOR), Floats(r.avSteps[i]));
        // The same count as in DrawQuads, with steps in place of quads; n is at least 1 here.
        device->DrawIndexed(kTriangleStrip, 0, 4 * n, 0, 6 * n - 2);
    }
}

void CEffectPrimitives::DrawSprite(qel2::CDX9GraphicsDevice* device, const S_EFFECT_SPRITE& r)
{
    CBuiltinProgram* program = GetBuiltinProgram(BUILTIN_SPRITE);
    if (!device || !IsKindReady(PRIMITIVE_SPRITE) || !program)
        return;
    // Every orientation mode (0 to 5) keeps the identity rotation: only the position places it.
    S_MATRIX44 world = {};
    world.m[0][0] = world.m[1][1] = world.m[2][2] = world.m[3][3] = 1.0f;
    world.m[3][0] = r.vPosition.x;
    world.m[3][1] = r.vPosition.y;
    world.m[3][2] = r.vPosition.z;
    device->SetVertexShaderMatrix(program->GetHandle(SPRITE_L2W), Floats(world));
    device->SetVertexShaderVector(program->GetHandle(SPRITE_TEXCOORD), Floats(r.vTexRect));
    device->SetVertexShaderVector(program->GetHandle(SPRITE_COLOR), Floats(r.vColor));
    device->SetVertexShaderFloatArray(program->GetHandle(SPRITE_SIZE), 2, r.afSize);
    SetEffectBlendMode(r.nBlendMode, device);
    if (BindEffectTexture(r.nTexture, device))
        DrawQuads(device, 1);
}

// Gives the whole band one depth, that of its anchor point, and sends it to the shader beside the
// 16 points.
void CEffectPrimitives::DrawBand(qel2::CDX9GraphicsDevice* device, const S_EFFECT_BAND& r)
{
    CBuiltinProgram* program = GetBuiltinProgram(BUILTIN_BAND);
    if (!device || !IsKindReady(PRIMITIVE_BAND) || !program || !m_bHaveBandViewProjection)
        return;
    const S_MATRIX44& m = m_mBandViewProjection;
    const S_VECTOR4& p = r.vPosition;
    // Only the z and w columns of the row vector times matrix product are needed. If m[2][2] = 1,
    // m[3][2] = -1, m[2][3] = 1 and the rest of both columns is 0, the anchor (0, 0, 10, 1) gives
    // z = 9, w = 10 and a depth of 0.9.
    const float z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + p.w * m.m[3][2];
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + p.w * m.m[3][3];
    // An anchor on the camera plane has no depth.
    if (w == 0.0f)
        return;
    device->SetVertexShaderFloat(program->GetHandle(BAND_ZVALUE), z / w);
    device->SetVertexShaderVectorArray(program->GetHandle(BAND_POSITION), 16, Floats(r.avPoints));
    device->SetVertexShaderVector(program->GetHandle(BAND_COLOR), Floats(r.vColor));
    SetEffectBlendMode(r.nBlendMode, device);
    if (BindEffectTexture(r.nTexture, device))
        device->Draw(kTriangleStrip, 0, 16);
}
