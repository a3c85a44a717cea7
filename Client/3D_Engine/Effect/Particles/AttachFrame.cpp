/*
 * Works out where a frame is, how it moved over the last step and the inverse of its matrix.
 * Refresh turns the container's user slots into cached addresses, and ProduceMatrix builds the
 * matrix from them by the frame's kind. The order inside an update matters: the velocity needs the
 * new matrix together with the inverse left by the previous update, so the inverse is replaced
 * last. Restart and a zero step clear the velocity instead, so a jump to a new place does not
 * count as motion.
 */
#include "AttachFrame.h"

#include "ParticleMath.h"

#include "Client/3D_Engine/Effect/EffectContainer.h"
#include "Client/3D_Engine/Effect/EffectExpression.h"
#include "Client/3D_Engine/Scene/EngineMath.h"

namespace qel2 {

namespace {

// Compared with squared lengths, so it corresponds to a distance of about 0.00345.
constexpr float kTiny = 1.1920929e-5f;

IModelAttachment* Attachment(uint64_t v) { return reinterpret_cast<IModelAttachment*>(static_cast<uintptr_t>(v)); }

S_MATRIX44 NodeMatrix(uint64_t attachment, int32_t node)
{
    // Identity stands in when the attachment is null, so callers need no test of their own.
    S_MATRIX44 m = Identity44();
    if (IModelAttachment* a = Attachment(attachment))
        a->GetNodeMatrix(node, &m);
    return m;
}

// Takes the scale out of the three axis rows; row 3, the translation, keeps its length.
void NormalizeRows(S_MATRIX44& m)
{
    for (int i = 0; i < 3; ++i)
        Row(m, i) = NormalizeXYZ(Row(m, i));
}

bool SameNode(const S_ATTACH_FRAME* f) { return f->nA == f->nB && f->nNodeA == f->nNodeB; }

// Takes the axes from B and the position from A. Without A, or with both on one node, B's matrix
// keeps its own position.
void RotationFromB(S_ATTACH_FRAME* f, bool unscaled)
{
    S_MATRIX44 m = NodeMatrix(f->nB, f->nNodeB);
    if (unscaled)
        NormalizeRows(m);
    if (f->nA && !SameNode(f))
        Row(m, 3) = Row(NodeMatrix(f->nA, f->nNodeA), 3);
    f->matrix = m;
}

// Turns A's axes by the smallest rotation that brings its Z axis onto the direction to B, and
// keeps A's position.
void Aim(S_ATTACH_FRAME* f)
{
    const S_MATRIX44 q = NodeMatrix(f->nA, f->nNodeA);
    if (!f->nB || SameNode(f)) {
        f->matrix = q;
        return;
    }
    const S_MATRIX44 s = NodeMatrix(f->nB, f->nNodeB);
    const S_VECTOR4 z = NormalizeXYZ(Row(q, 2));
    S_VECTOR4 d = Sub4(Row(s, 3), Row(q, 3));
    const float a = Dot3(d, d);
    if (a < kTiny) {
        f->fDistance = a;
        return;
    }
    const float len = std::sqrt(a);
    f->fDistance = len;
    Vec4DivideScalar(&d, d, len);
    const float g = Dot3(z, d);
    // The rotation axis comes from a cross product that vanishes as the two directions become
    // parallel or opposite. Within about 2.8 degrees of either, the matrix stays as it stood.
    if (1.0f - g < 0.0011920929f || g + 1.0f < 0.0011920929f)
        return;
    S_VECTOR4 l = Cross3(z, d);
    const float o = Length3(l);
    Vec4DivideScalar(&l, l, o);
    S_MATRIX44 r;
    // For unit vectors the dot product is the cosine and the cross product's length the sine. With
    // Z (0,0,1) and direction (1,0,0) this is a quarter turn about (0,1,0).
    MatrixRotationAxis(&r, l, g, o);
    for (int i = 0; i < 3; ++i)
        Row(f->matrix, i) = TransformNormal3(Row(q, i), r);
    Row(f->matrix, 3) = Row(q, 3);
}

// Turns about A's Y axis alone, so Z faces B as far as that axis allows, and gives the axes back
// A's lengths. With A unrotated at the origin and B at (3,4,0), Z becomes (1,0,0) and the
// distance, measured along Z, is 3 rather than 5.
void Face(S_ATTACH_FRAME* f)
{
    const S_MATRIX44 q = NodeMatrix(f->nA, f->nNodeA);
    if (!f->nB || SameNode(f)) {
        f->matrix = q;
        return;
    }
    const S_MATRIX44 s = NodeMatrix(f->nB, f->nNodeB);
    const S_VECTOR4 d = Sub4(Row(s, 3), Row(q, 3));
    if (Dot3(d, d) < kTiny) {
        f->fDistance = Dot3(d, Row(f->matrix, 2));
        return;
    }
    const float lx = Length3(Row(q, 0)), ly = Length3(Row(q, 1)), lz = Length3(Row(q, 2));
    const S_VECTOR4 y = NormalizeXYZ(Row(q, 1));
    const S_VECTOR4 across = Cross3(y, d);
    // B straight along A's Y axis leaves no direction across Y to face: the matrix stays as it
    // was, as when B sits on A, rather than taking the non-finite rows a zero cross product
    // would give.
    if (!(Dot3(across, across) > 0.0f)) {
        f->fDistance = Dot3(d, Row(f->matrix, 2));
        return;
    }
    const S_VECTOR4 x = NormalizeXYZ(across);
    const S_VECTOR4 z = Cross3(x, y);
    Row(f->matrix, 0) = Scale4(x, lx);
    Row(f->matrix, 1) = Scale4(y, ly);
    Row(f->matrix, 2) = Scale4(z, lz);
    Row(f->matrix, 3) = Row(q, 3);
    f->fDistance = Dot3(z, d);
}

void ProduceMatrix(S_ATTACH_FRAME* f)
{
    switch (f->nKind) {
    case AF_NODE: f->matrix = NodeMatrix(f->nA, f->nNodeA); break;
    case AF_NODE_UNSCALED:
        f->matrix = NodeMatrix(f->nA, f->nNodeA);
        NormalizeRows(f->matrix);
        break;
    case AF_ROTATION_FROM_B: RotationFromB(f, false); break;
    case AF_ROTATION_FROM_B_UNSCALED: RotationFromB(f, true); break;
    case AF_AIM: Aim(f); break;
    case AF_FACE: Face(f); break;
    case AF_FIXED:
        // A fixed frame has a matrix address in nA; with none it keeps the matrix it holds.
        if (f->nA)
            f->matrix = *reinterpret_cast<const S_MATRIX44*>(static_cast<uintptr_t>(f->nA));
        break;
    default: break;   // a dead frame keeps its last matrix
    }
}

// V = (M x P - I) / dt with P the inverse stored before; 0 without a positive dt.
void Velocity(S_ATTACH_FRAME* f, float dt)
{
    if (dt > 0.0f) {
        // An unmoved frame gives the identity here, hence zero velocity. An unrotated frame that
        // moved 2 along X in 0.5 seconds gets 4 in the translation row.
        S_MATRIX44 v = Mul44(f->matrix, f->inverse);
        const float k = 1.0f / dt;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                v.m[i][j] = (v.m[i][j] - (i == j ? 1.0f : 0.0f)) * k;
        f->velocity = v;
    } else {
        f->velocity = {};
    }
}

uint64_t UserValue(const CEffectContainer* c, int32_t slot)
{
    // Slot -1 and slots past the container's range read as no attachment.
    if (!c || slot < 0 || slot >= int32_t(CEffectContainer::kUserSlotCount))
        return 0;
    return c->GetUserValue(uint32_t(slot));
}

} // namespace

bool S_ATTACH_FRAME::Refresh(S_ATTACH_FRAME* f, const CEffectContainer* container)
{
    const uint64_t a = UserValue(container, f->nSlotA);
    const uint64_t b = UserValue(container, f->nSlotB);
    const bool changed = a != f->nA || b != f->nB;
    f->nA = a;
    f->nB = b;
    if (changed)
        Advance(f, 0.0f);
    return changed;
}

void S_ATTACH_FRAME::Advance(S_ATTACH_FRAME* f, float dt)
{
    ProduceMatrix(f);
    Velocity(f, dt);
    MatrixInverseAffine(&f->inverse, f->matrix);
}

void S_ATTACH_FRAME::AdvanceInPlace(S_ATTACH_FRAME* f, float dt)
{
    Velocity(f, dt);
    MatrixInverseAffine(&f->inverse, f->matrix);
}

void S_ATTACH_FRAME::Track(S_ATTACH_FRAME* f, const S_MATRIX44* matrix, float dt)
{
    f->matrix = *matrix;
    // A non-zero nA marks a frame that has been tracked before. The first call has no earlier
    // matrix to measure from, so it records the address and reports no motion.
    if (f->nA && dt > 0.0f) {
        Velocity(f, dt);
    } else {
        f->velocity = {};
        f->nA = reinterpret_cast<uintptr_t>(matrix);
    }
    MatrixInverseAffine(&f->inverse, f->matrix);
}

void S_ATTACH_FRAME::Restart(S_ATTACH_FRAME* f, const S_MATRIX44& matrix)
{
    f->matrix = matrix;
    f->velocity = {};
    // The inverse must match the new matrix, or the next velocity would include the jump.
    MatrixInverseAffine(&f->inverse, f->matrix);
}

void S_ATTACH_FRAME::InitRunTime(S_ATTACH_FRAME* f)
{
    f->nSize = 224;
    f->nKind = AF_FIXED;
    f->nRefCount = 1;
    f->matrix = Identity44();
    f->inverse = Identity44();
    f->velocity = {};
    // Zero makes the first Track call start without velocity, and lets Advance keep the identity.
    f->nA = 0;
}

void S_ATTACH_FRAME::ClearRunTime(S_ATTACH_FRAME* f)
{
    f->nA = 0;
    f->nB = 0;
}

uint32_t ValidateAttachFrame(const uint8_t* image, uint32_t imageSize, uint32_t offset)
{
    if (!image || (offset & 3u) || !FitsIn(imageSize, offset, kAttachFrameSize))
        return 0;
    // The dead mark, 7, equals the kind count, so an image cannot bring in a frame that is already
    // dead.
    const int32_t kind = ReadI32(image, offset + 4);
    if (kind < 0 || kind >= kAttachFrameKindCount)
        return 0;
    return kAttachFrameSize;
}

} // namespace qel2
