#pragma once
// The parameter streams of effect data: compiled expressions of 32-bit words evaluated in place
// against a context record. A handler index selects one operation of the table of the
// expression's type; the handler reads its operands, evaluates nested expressions through the
// same tables and leaves the cursor on the word after its expression.
//
// Streams are checked once when their file loads (ValidateEffectStream). At run time the
// operations that follow offsets or references found in run-time data (Relative, Indirect,
// object references) only reach memory inside the bounds the caller passes, and every context
// load stays inside the context's known size; anything else yields 0, a zero vector, the
// identity or null.
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdint>

namespace qel2 {

enum class EEvalType : uint32_t { Float, Vector, Matrix, Angle, Statement, Object };

// Handler counts of the six tables.
constexpr uint32_t kEvalFloatOps = 48;
constexpr uint32_t kEvalVectorOps = 40;
constexpr uint32_t kEvalMatrixOps = 20;
constexpr uint32_t kEvalAngleOps = 4;
constexpr uint32_t kEvalStatementOps = 6;
constexpr uint32_t kEvalObjectOps = 4;
// Deepest nesting of expressions a stream may have.
constexpr uint32_t kEvalMaxDepth = 64;
// Most octaves of a noise operation and most terms of a harmonic sum a stream may ask for.
constexpr uint32_t kEvalMaxOctaves = 32;
constexpr uint32_t kEvalMaxHarmonics = 64;

// The memory a stream may reach through run-time offsets and references: the effect object's
// image and its particle memory (up to two ranges, empty ones ignored).
struct S_EVAL_BOUNDS {
    const uint8_t* begin[2] = {nullptr, nullptr};
    const uint8_t* end[2] = {nullptr, nullptr};
    // Bytes from p to the end of the range holding it; 0 when no range holds p.
    uint32_t Available(const void* p) const;
};

// A context record: its base, how many bytes from the base may be read, and the bounds for
// records reached from it.
struct S_EVAL_CONTEXT {
    uint8_t* base = nullptr;
    uint32_t size = 0;
    const S_EVAL_BOUNDS* bounds = nullptr;
};

// Evaluation from the first word of a stream.
float EvaluateFloat(const uint32_t* stream, const S_EVAL_CONTEXT& context);
// The result's address: the buffer, or existing data for reference operations.
const S_VECTOR4* EvaluateVector(const uint32_t* stream, const S_EVAL_CONTEXT& context, S_VECTOR4* buffer);
const S_MATRIX44* EvaluateMatrix(const uint32_t* stream, const S_EVAL_CONTEXT& context, S_MATRIX44* buffer);
void EvaluateAngle(const uint32_t* stream, const S_EVAL_CONTEXT& context, float* outCos, float* outSin);
void ExecuteStatement(const uint32_t* stream, const S_EVAL_CONTEXT& context);
uint8_t* EvaluateObject(const uint32_t* stream, const S_EVAL_CONTEXT& context);

// True, with its value, when the float stream is one constant: its evaluation reads nothing
// and always gives that value.
bool ConstantFloatStream(const uint32_t* stream, float* value);

// The same with a caller's cursor, left on the word after the expression (for callers that
// keep several expressions back to back).
float EvalFloat(const uint32_t*& cursor, const S_EVAL_CONTEXT& context);
const S_VECTOR4* EvalVector(const uint32_t*& cursor, const S_EVAL_CONTEXT& context, S_VECTOR4* buffer);
const S_MATRIX44* EvalMatrix(const uint32_t*& cursor, const S_EVAL_CONTEXT& context, S_MATRIX44* buffer);
void EvalAngle(const uint32_t*& cursor, const S_EVAL_CONTEXT& context, float* outCos, float* outSin);
void EvalStatement(const uint32_t*& cursor, const S_EVAL_CONTEXT& context);
uint8_t* EvalObject(const uint32_t*& cursor, const S_EVAL_CONTEXT& context);

// The process-wide register file: slots 0-3 are vector registers, 4-7 and 8-11 the rows of
// matrix registers 0 and 1. Never cleared.
S_VECTOR4* EvalRegisters();

// out.xyz = v cos + (k x v) sin + k (k . v)(1 - cos), out.w = v.w; k taken as a unit vector.
S_VECTOR4* RotateAboutAxis(S_VECTOR4* out, const S_VECTOR4& v, const S_VECTOR4& k, float s, float c);
// out.xyz = k (k . v), out.w = v.w.
S_VECTOR4* ProjectOntoAxis(S_VECTOR4* out, const S_VECTOR4& k, const S_VECTOR4& v);
// The rotation about axis k by the angle of cosine c and sine s, for row vectors; k is made
// unit length unless its squared length is already within 1.2e-5 of 1.
S_MATRIX44* MatrixRotationAxis(S_MATRIX44* out, const S_VECTOR4& k, float c, float s);

// Checks the stream at image + offset once, as the evaluator will read it: handler indexes,
// counts, skips, lengths and links inside the image, context loads inside contextSize bytes,
// nesting at most kEvalMaxDepth. Returns the stream's length in words, 0 to refuse it.
uint32_t ValidateEffectStream(const uint8_t* image, uint32_t imageSize, uint32_t offset, EEvalType type,
                              uint32_t contextSize);

} // namespace qel2
