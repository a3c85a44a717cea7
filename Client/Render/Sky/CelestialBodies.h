#pragma once
// The sun and the moon of the sky: their paths over the day (96 quarter-hour directions), their
// placement for drawing and, for the sun, the hourly light directions and the per-frame
// evaluation of the environment keys into the shading record.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Client/3D_Engine/Math/VectorTypes.h"
#include "Client/Render/Environment/EnvironmentShading.h"
#include "Client/Render/Environment/EnvironmentTable.h"

namespace qel2 {
struct S_CAMERA;
}

constexpr int kPathEntries = 96;
constexpr uint32_t kMoonTableFileId = 0x0404000Du;
constexpr size_t kMoonRecordSize = 1256;
constexpr int kMoonDays = 360;
constexpr size_t kMoonTableSize = kMoonRecordSize * kMoonDays;

// A body's direction per quarter hour of the day.
struct S_BODY_PATH {
    float a[kPathEntries][3];
};

// The body's quad vertex (24 bytes): position, colour 0xAARRGGBB, texture coordinates.
struct S_SKY_VERTEX {
    float x, y, z;
    uint32_t nColour;
    float u, v;
};
static_assert(sizeof(S_SKY_VERTEX) == 24, "a sky vertex is 24 bytes");

// One day of the moon table (also its file record layout).
struct S_MOON_RECORD {
    int16_t nTexture;            // +0
    uint8_t anPad[2];            // +2
    float afPath[kPathEntries][3]; // +4
    uint8_t anAlpha[kPathEntries]; // +1156, per quarter hour
    float fAngle;                // +1252, rotation in radians
};
static_assert(sizeof(S_MOON_RECORD) == kMoonRecordSize, "a moon record is 1256 bytes");

// A position on a path at day fraction t; false for no path or t outside [0, 1).
struct S_PATH_POINT {
    S_VECTOR4 vPosition;
    int32_t nIndex0;
    int32_t nIndex1;
    float fFraction;
};
bool InterpolatePath(const float (*path)[3], float t, S_PATH_POINT& out);

// The days since the epoch of the sun formulas (integer arithmetic, truncating division).
int32_t DayNumber(int32_t year, int32_t month, int32_t day);
// The sun's direction (unit vector, y up) on day number d at a place, in double precision.
void SunDirection(double d, double latitude, double longitude, double out[3]);
// A unit direction from an azimuth and an elevation (radians); straight up or down near the poles.
S_VECTOR4 DirectionFromAngles(float azimuth, float elevation);

class CCelestialBody {
public:
    explicit CCelestialBody(float halfSize);
    virtual ~CCelestialBody() = default;
    virtual bool Init() { return true; }
    virtual void Update(float t, const qel2::S_CAMERA* camera, float radius) { (void)t, (void)camera, (void)radius; }
    int GetVertexCount() const { return 4; }
    const S_MATRIX44& GetWorldMatrix() const { return m_mWorld; }
    const S_SKY_VERTEX* GetVertices() const { return m_aQuad; }
    const float (*GetPath() const)[3] { return m_pPath; }

protected:
    float m_fLongitude = 116.25f;
    float m_fLatitude = 39.55f;
    int32_t m_nYear = 2005;
    int32_t m_nMonth = 1;
    int32_t m_nDay = 1;
    float (*m_pPath)[3] = nullptr;
    S_SKY_VERTEX m_aQuad[4];
    S_MATRIX44 m_mWorld;
};

class CSunBody : public CCelestialBody {
public:
    CSunBody();
    // Checks the date and computes the astronomical path; false (path freed) for a bad date.
    bool Init() override;
    void SetDate(int32_t year, int32_t month, int32_t day);
    void ComputeAstronomicalPath();
    // Places the sun glow and evaluates the keys into the shading record (when one is given).
    void Update(float t, const qel2::S_CAMERA* camera, float radius) override;
    // Update, with the evaluation's results.
    bool UpdateAndEvaluate(float t, const qel2::S_CAMERA* camera, float radius, S_ENVIRONMENT_SHADING* shading,
                           S_ENVIRONMENT_EVAL_OUTPUT& out);
    // Hourly directions from the table's light-path rows and an azimuth table, spread over the
    // quarter hours of the sun path and the two light paths.
    void BuildLightPaths(const S_ENVIRONMENT_TABLE& table, const float azimuths[24]);

    S_ENVIRONMENT_KEYS& GetKeys() { return m_Keys; }
    S_ENVIRONMENT_KEYS& GetPreviousKeys() { return m_PreviousKeys; }
    void ClearPreviousKeys() { m_PreviousKeys = S_ENVIRONMENT_KEYS(); }
    float GetKeyBlend() const { return m_fKeyBlend; }
    void SetKeyBlend(float b) { m_fKeyBlend = b < 0.0f ? 0.0f : (b > 1.0f ? 1.0f : b); }
    const float (*GetLightPath(int which) const)[3] { return which == 1 ? m_LightPath1.a : m_LightPath2.a; }
    bool HasPath() const { return m_pPath != nullptr; }
    // The sun path's direction at t (for tests and the moon).
    const S_PATH_POINT& GetLastPoint() const { return m_LastPoint; }

private:
    float m_fKeyBlend = 0.0f;
    S_ENVIRONMENT_KEYS m_Keys;
    S_ENVIRONMENT_KEYS m_PreviousKeys;
    S_BODY_PATH m_LightPath1 = {};
    S_BODY_PATH m_LightPath2 = {};
    std::unique_ptr<S_BODY_PATH> m_pOwnPath;
    S_PATH_POINT m_LastPoint = {};
};

class CMoonBody : public CCelestialBody {
public:
    CMoonBody();
    // Takes the day table from a file image (exactly 360 records, else every day gets texture 0
    // and angle 0; null for no file) and makes the record with its alpha table once.
    bool InitFromTable(const uint8_t* table, size_t size);
    void SetDay(int32_t day);
    void SetPathFromSun(const CSunBody& sun);
    void Update(float t, const qel2::S_CAMERA* camera, float radius) override;

    const S_VECTOR4& GetColour() const { return m_vColour; }
    const S_MOON_RECORD* GetRecord() const { return m_pRecord.get(); }
    int32_t GetTextureIndex() const { return m_pRecord ? m_pRecord->nTexture : 0; }

private:
    S_VECTOR4 m_vColour = {1.0f, 1.0f, 1.0f, 0.0f};
    std::unique_ptr<S_MOON_RECORD> m_pRecord;
    int16_t m_anDayTexture[kMoonDays] = {};
    float m_afDayAngle[kMoonDays] = {};
};
