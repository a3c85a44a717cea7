#pragma once
// An actor's scripted walk along a spline (movement mode 17): three curve segments used as a
// ring, filled from the server's start record and then point by point; playback runs on elapsed
// time, slows when points stop arriving, and waits before a segment that starts from rest until
// the server says go.
#include <cstdint>

#include "Client/Actor/MobileActor/CurveSegment.h"

class CMobileActor;

// The start of a path as the server sends it: five points in thousandths (the curve itself runs
// in whole units), the four curve
// parameters (start speed, corner speed, curvature limit, curvature weight), the time already
// walked in tenths of a second and the profile flags of the first two segments.
struct S_SPLINE_PATH_START {
    int32_t anPoints[5][3];
    uint16_t anParameters[4];
    uint16_t nTimeTenths;
    uint8_t nFlags;
};

class CSplinePath {
public:
    static constexpr int32_t kRunning = 0;
    static constexpr int32_t kWaiting = 3;

    explicit CSplinePath(CMobileActor* owner) : m_pOwner(owner) {}

    void Init(const S_SPLINE_PATH_START& start);
    // A further point (thousandths) and the profile of the segment it completes.
    void AddPoint(int32_t x, int32_t y, int32_t z, int32_t profile);
    // Advances the walk by the frame delta and places the owner on the curve.
    void Update(float frameDelta);
    // The server lets a path waiting before a segment from rest move on.
    void SetRunning() { m_nState = kRunning; }

    int32_t GetState() const { return m_nState; }
    float GetTime() const { return m_fTime; }
    float GetSpeed() const { return m_fSpeed; }
    int32_t GetReadIndex() const { return m_nRead; }
    int32_t GetWriteIndex() const { return m_nWrite; }
    const CCurveSegment& GetSegment(int32_t i) const { return m_aSegments[i % 3]; }
    // The point the walk stands at now.
    S_VECTOR4 GetPoint() const;

private:
    void Build(int32_t segment, int32_t firstPoint, int32_t profile);

    CMobileActor* m_pOwner;
    CCurveSegment m_aSegments[3];
    int32_t m_nState = kRunning;
    float m_fTime = 0.0f;
    float m_fSpeed = 1.0f;
    int32_t m_nRead = 0;
    int32_t m_nWrite = 0;
    uint16_t m_anParameters[4] = {};
    S_VECTOR4 m_aWindow[5] = {};
};
