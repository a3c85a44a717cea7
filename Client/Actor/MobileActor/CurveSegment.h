#pragma once
// One cubic piece of a spline path: a Catmull-Rom curve through four control points (it runs
// from the second to the third) with a table of twenty time marks that says when the walker
// reaches the end of each twentieth of the curve, slowing in the bends.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

class CCurveSegment {
public:
    static constexpr int kMarks = 20;
    // The timing walk gives up after a minute of 1/60 s steps.
    static constexpr int kMaxSteps = 3600;

    CCurveSegment();

    void Init(const S_VECTOR4& p0, const S_VECTOR4& p1, const S_VECTOR4& p2, const S_VECTOR4& p3);
    S_VECTOR4 PointAt(float t) const;
    S_VECTOR4 TangentAt(float t) const;
    // |r' x r''| / |r'|^3; 0 where the tangent vanishes.
    float Curvature(float t) const;
    // The curve parameter reached after s seconds; 1.0 past the last mark.
    float ParamAtTime(float s) const;
    // Profiles: 0 starts from rest, 1 keeps its speed, 2 slows down. Speeds of 0 (which would
    // divide by zero) count as 1.
    void BuildTiming(uint16_t startSpeed, uint16_t cornerSpeed, uint16_t curvatureLimit, uint16_t curvatureWeight,
                     int32_t profile);
    float GetDuration() const { return m_afMarks[kMarks - 1]; }
    float GetMark(int i) const { return i >= 0 && i < kMarks ? m_afMarks[i] : 0.0f; }
    int32_t GetProfile() const { return m_nProfile; }

private:
    S_VECTOR4 Row(const float (&basis)[4]) const;

    S_VECTOR4 m_aPoints[4];
    float m_afCoefficients[4][4];   // row r: the polynomial's t^r coefficient for x, y, z, w
    float m_afMarks[kMarks];
    int32_t m_nProfile = 1;
};
