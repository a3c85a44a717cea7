/*
 * Evaluates one cubic curve piece and works out how long a walker needs for it. Init turns four
 * control points into polynomial coefficients, from which points, tangents and curvature are
 * computed. BuildTiming then walks the curve in steps of 1/60 s and records when each twentieth
 * ends, and ParamAtTime reads those marks to turn elapsed time into a curve parameter. Init must
 * come before BuildTiming, and since Init leaves the marks alone, new points need a new
 * BuildTiming.
 */
#include "Client/Actor/MobileActor/CurveSegment.h"

#include <algorithm>
#include <cmath>

namespace {

// Rows are powers of t, columns the control points. At t = 0 only the first row counts and gives
// the second point; at t = 1 the columns sum to 0, 0, 1, 0 and give the third.
constexpr float kBasis[4][4] = {
    {0.0f, 1.0f, 0.0f, 0.0f},
    {-0.5f, 0.0f, 0.5f, 0.0f},
    {1.0f, -2.5f, 2.0f, -0.5f},
    {-0.5f, 1.5f, -1.5f, 0.5f},
};

S_VECTOR4 Cross(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

float Length(const S_VECTOR4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float Distance(const S_VECTOR4& a, const S_VECTOR4& b)
{
    const S_VECTOR4 d = {b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
    return Length(d);
}

} // namespace

CCurveSegment::CCurveSegment()
{
    for (int r = 0; r < 4; ++r) {
        m_aPoints[r] = {0.0f, 0.0f, 0.0f, 1.0f};
        for (int c = 0; c < 4; ++c)
            m_afCoefficients[r][c] = r == c ? 1.0f : 0.0f;
    }
    // With all marks at 0, ParamAtTime gives 0 for time 0 and 1.0 for any later time until
    // BuildTiming has run.
    for (float& mark : m_afMarks)
        mark = 0.0f;
}

void CCurveSegment::Init(const S_VECTOR4& p0, const S_VECTOR4& p1, const S_VECTOR4& p2, const S_VECTOR4& p3)
{
    m_aPoints[0] = p0;
    m_aPoints[1] = p1;
    m_aPoints[2] = p2;
    m_aPoints[3] = p3;
    for (int r = 0; r < 4; ++r) {
        float* row = m_afCoefficients[r];
        row[0] = row[1] = row[2] = row[3] = 0.0f;
        for (int k = 0; k < 4; ++k) {
            row[0] += kBasis[r][k] * m_aPoints[k].x;
            row[1] += kBasis[r][k] * m_aPoints[k].y;
            row[2] += kBasis[r][k] * m_aPoints[k].z;
            row[3] += kBasis[r][k] * m_aPoints[k].w;
        }
    }
}

S_VECTOR4 CCurveSegment::Row(const float (&basis)[4]) const
{
    S_VECTOR4 out = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int r = 0; r < 4; ++r) {
        out.x += basis[r] * m_afCoefficients[r][0];
        out.y += basis[r] * m_afCoefficients[r][1];
        out.z += basis[r] * m_afCoefficients[r][2];
        out.w += basis[r] * m_afCoefficients[r][3];
    }
    return out;
}

S_VECTOR4 CCurveSegment::PointAt(float t) const
{
    const float basis[4] = {1.0f, t, t * t, t * t * t};
    return Row(basis);
}

// The basis is the derivative of 1, t, t², t³, so the result is a speed per unit of t, not a unit
// vector.
S_VECTOR4 CCurveSegment::TangentAt(float t) const
{
    const float basis[4] = {0.0f, 1.0f, 2.0f * t, 3.0f * t * t};
    return Row(basis);
}

// Takes the second derivative through the same Row helper. On a bend of radius 10 the result is
// about 0.1.
float CCurveSegment::Curvature(float t) const
{
    const S_VECTOR4 first = TangentAt(t);
    const float basis[4] = {0.0f, 0.0f, 2.0f, 6.0f * t};
    const S_VECTOR4 second = Row(basis);
    const float speed = Length(first);
    if (speed == 0.0f)
        return 0.0f;
    return Length(Cross(first, second)) / (speed * speed * speed);
}

// Finds the first mark not before s and interpolates within its interval. With marks 3 and 4 at
// 0.4 and 0.6 s, s = 0.5 lies halfway through interval 4 and gives 0.05 * 4.5 = 0.225.
float CCurveSegment::ParamAtTime(float s) const
{
    for (int i = 0; i < kMarks; ++i) {
        if (m_afMarks[i] < s)
            continue;
        const float before = i == 0 ? 0.0f : m_afMarks[i - 1];
        const float span = m_afMarks[i] - before;
        // An interval without time (a skipped chord, or s at a repeated mark) starts its chord.
        if (span <= 0.0f)
            return 0.05f * static_cast<float>(i);
        return 0.05f * (static_cast<float>(i) + (s - before) / span);
    }
    return 1.0f;
}

void CCurveSegment::BuildTiming(uint16_t startSpeed, uint16_t cornerSpeed, uint16_t curvatureLimit,
                                uint16_t curvatureWeight, int32_t profile)
{
    m_nProfile = profile;
    float chords[kMarks];
    float total = 0.0f;
    for (int j = 0; j < kMarks; ++j) {
        // The straight distance between two samples stands in for the length of the arc.
        chords[j] = Distance(PointAt(0.05f * static_cast<float>(j)), PointAt(0.05f * static_cast<float>(j + 1)));
        total += chords[j];
    }
    // The server's speeds and limit are divisors: zero counts as one.
    const float c = static_cast<float>(std::max<uint16_t>(startSpeed, 1));
    const float d = static_cast<float>(std::max<uint16_t>(cornerSpeed, 1));
    const float limit = static_cast<float>(std::max<uint16_t>(curvatureLimit, 1));
    const float weight = static_cast<float>(curvatureWeight);
    float baseTime = total / c;
    // A speed that changes evenly between 0 and c averages half of c, so the same length takes
    // twice the time. For length 10 and c = 5 that is 4 s, and rise1 is 5 / 240 per step.
    if (profile != 1)
        baseTime *= 2.0f;
    const float direction = profile == 0 ? 1.0f : profile == 2 ? -1.0f : 0.0f;
    const float rise1 = baseTime > 0.0f ? c / (60.0f * baseTime) : 0.0f;
    const float rise2 = baseTime > 0.0f ? d / (60.0f * baseTime) : 0.0f;
    float s1 = profile == 0 ? 0.0f : c;
    float s2 = profile == 0 ? 0.0f : d;

    int j = 0;
    float covered = 0.0f;   // distance into chord j
    float t = 0.0f;
    int step = 0;
    const auto skipEmptyChords = [&](float at) {
        // A chord of no length takes no time; its mark is where the walk stands.
        while (j < kMarks && chords[j] <= 0.0f)
            m_afMarks[j++] = at;
        if (j < kMarks)
            t = 0.05f * static_cast<float>(j) + 0.05f * covered / chords[j];
    };
    skipEmptyChords(0.0f);
    while (j < kMarks && step < kMaxSteps) {
        const float start = static_cast<float>(step) / 60.0f;
        // Both speeds are held at or above the corner speed d. Profile 0 thus moves at d from its
        // first step, and the slowing of profile 2 ends there.
        s1 = std::max(s1 + direction * rise1, d);
        s2 = std::max(s2 + direction * rise2, d);
        const float v = Curvature(t) * 10000.0f * weight;
        // Below the limit the two speeds are blended by curvature: with limit 100 and v = 25,
        // three quarters of s1 and one quarter of s2. Above it s2 alone counts.
        const float distance = v > limit ? s2 / 60.0f : ((1.0f - v / limit) * s1 + (v / limit) * s2) / 60.0f;
        covered += distance;
        // One step may finish several short chords, hence a loop. If a step covers 0.5 and
        // overshoots by 0.2, the mark lies 60% into the step, 0.01 s after its start.
        while (j < kMarks && covered > chords[j]) {
            const float excess = covered - chords[j];
            // The chord ends within this step, at the share of the step that reached it.
            m_afMarks[j] = start + ((distance - excess) / distance) / 60.0f;
            covered = excess;
            ++j;
            skipEmptyChords(m_afMarks[j - 1]);
        }
        if (j < kMarks)
            t = 0.05f * static_cast<float>(j) + 0.05f * covered / chords[j];
        ++step;
    }
    // A walk cut short ends where it stands.
    for (; j < kMarks; ++j)
        m_afMarks[j] = static_cast<float>(step) / 60.0f;
}
