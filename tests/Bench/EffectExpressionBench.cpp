// Evaluations per second of a representative parameter stream (thirteen nodes: context loads,
// fractal noise, a cubic table, vector scales) beside the same expression written in plain C++,
// over the same contexts, in one run.
// Usage: bench_EffectExpressionBench [contexts] [passes]
#include "Client/3D_Engine/Effect/EffectExpression.h"
#include "Client/3D_Engine/Effect/EffectNoise.h"
#include "tools/DataWriters/Effects/EffectStreamAssembler.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace qel2;
using namespace tools;

namespace {

// Times one vector expression evaluated in two forms: as an assembled word stream run by the
// evaluator, and as the C++ function Plain. The formula is direction * (cubic(age) + noise(seed) *
// 0.5) + drift * sqrt(speed2). Both forms read the same context array, where the stream finds
// fields by byte offset and Plain by name. A change to the formula, the segments or the context
// layout has to be made on both sides to keep the comparison fair.
double Seconds()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / double(f.QuadPart);
}

// Context: 0 age, 4 noise input, 8 speed squared, 16 direction, 32 drift.
struct SContext {
    float age, seed, speed2, pad;
    S_VECTOR4 direction;
    S_VECTOR4 drift;
    float rest[4];
};
// The stream addresses fields by fixed byte offsets, and sizeof(SContext) is the bound passed to
// the load check, so a size change must not go unnoticed.
static_assert(sizeof(SContext) == 64, "one context");

// Each row holds the segment's upper end, then its coefficients from constant to cubic. Both the
// stream's table and Cubic use these rows.
const std::vector<std::vector<float>> kSegments = {{0.5f, 0, 2, -1, 0.5f}, {1.0f, 0.8f, 0.4f, 0, -0.2f}, {2.0f, 1, -0.5f, 0.1f, 0}};

// Picks the first segment whose end lies above x and evaluates it relative to the segment's start.
// For x = 0.6 that is the second row with d = 0.1, giving 0.8 + 0.04 - 0.0002 = 0.8398. An x equal
// to an end belongs to the next segment; below 0 the first constant holds, and from 2.0 on the
// result is 0.25.
float Cubic(float x)
{
    if (0.0f > x)
        return kSegments[0][1];
    float start = 0.0f;
    for (const auto& s : kSegments) {
        if (s[0] > x) {
            const float d = x - start;
            return s[1] + s[2] * d + s[3] * d * d + s[4] * d * d * d;
        }
        start = s[0];
    }
    return 0.25f;
}

S_VECTOR4 Plain(const SContext& c)
{
    const float k = Cubic(c.age) + FractalNoise(c.seed * 1.0f, 2) * 0.5f;
    const float s = std::sqrt(c.speed2);
    const S_VECTOR4& a = c.direction;
    const S_VECTOR4& b = c.drift;
    return {a.x * k + b.x * s, a.y * k + b.y * s, a.z * k + b.z * s, a.w * k + b.w * s};
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 4096;
    const int passes = argc > 2 ? std::atoi(argv[2]) : 200;
    // Runs before any evaluation, since the noise on both sides depends on the filled table.
    FillNoiseTable();
    // Spells out the formula of Plain as a tree: loads 0, 4 and 8 are age, seed and speed2, and
    // vector loads 16 and 32 are direction and drift.
    const SStreamExpr e = Op("VecAdd", {Sub(Op("VecScale", {Sub(Op("VecLoad", {Word(16)})),
                                                           Sub(Op("Add", {Sub(CubicTable(Load(0), 0, kSegments, 0.25f)),
                                                                          Sub(Op("MulConst", {Sub(Op("Noise", {Sub(Load(4)), Float(1), Word(2)})), Float(0.5f)}))}))})),
                                       Sub(Op("VecScale", {Sub(Op("VecLoad", {Word(32)})), Sub(Op("Sqrt", {Sub(Load(8))}))}))});
    const std::vector<uint32_t> stream = AssembleStream(e);
    // The check takes the length in bytes, hence words times 4. A rejected stream ends the run
    // before it is evaluated.
    if (!ValidateEffectStream(reinterpret_cast<const uint8_t*>(stream.data()), uint32_t(stream.size() * 4), 0,
                              EEvalType::Vector, sizeof(SContext))) {
        std::fprintf(stderr, "the bench stream does not pass the load check\n");
        return 1;
    }
    std::vector<SContext> contexts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        SContext& c = contexts[size_t(i)];
        std::memset(&c, 0, sizeof(c));
        // Ages run from 0 to 2.49, so they reach all three segments and also the value past the
        // last end.
        c.age = float(i % 250) / 100.0f;
        c.seed = float(i) * 0.37f;
        c.speed2 = float(i % 17);
        c.direction = {0.6f, 0.8f, 0.0f, 0.0f};
        // The y of drift cycles through 0, 1 and 2 while direction has y = 0.8, so the summed y
        // component depends on both halves of the formula.
        c.drift = {0.0f, float(i % 3), 1.0f, 0.0f};
    }
    // Summing and later printing a component of each result keeps the optimizer from discarding
    // the work being timed.
    double sumStream = 0.0, sumPlain = 0.0;
    const double t0 = Seconds();
    for (int p = 0; p < passes; ++p)
        for (SContext& c : contexts) {
            S_VECTOR4 buf;
            const S_EVAL_CONTEXT ctx{reinterpret_cast<uint8_t*>(&c), sizeof(c), nullptr};
            // The result is read through the returned pointer, not from buf directly.
            sumStream += EvaluateVector(stream.data(), ctx, &buf)->y;
        }
    const double t1 = Seconds();
    for (int p = 0; p < passes; ++p)
        for (const SContext& c : contexts)
            sumPlain += Plain(c).y;
    const double t2 = Seconds();
    const double n = double(count) * passes;
    const double rateStream = n / (t1 - t0);
    const double ratePlain = n / (t2 - t1);
    // The ratio is plain rate over stream rate: 3 means the stream needs three times as long per
    // evaluation.
    std::printf("stream: %.0f evaluations/s (%zu words)\nplain:  %.0f evaluations/s\nratio:  %.2fx (aim: within 3x)\n",
                rateStream, stream.size(), ratePlain, ratePlain / rateStream);
    // The two sums cover the same contexts and passes, so a clear gap between them shows that the
    // two forms no longer compute the same thing.
    std::printf("checksums: %.3f %.3f\n", sumStream, sumPlain);
    return 0;
}
