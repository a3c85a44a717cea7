/*
 * Works out where the sun and the moon stand over a day and turns that into world matrices for
 * their quads. Each body reads a cyclic path of 96 directions, where a day fraction picks two
 * neighbouring entries and a blend between them. The sun's path comes from the astronomical
 * formulas (Init) or from hourly table rows (BuildLightPaths), and the later call replaces the
 * earlier. The moon copies that path negated, so the sun's path and the moon's record must both
 * exist before SetPathFromSun, and Update follows.
 */
#include "Client/Render/Sky/CelestialBodies.h"

#include <cmath>
#include <cstring>

#include "Client/3D_Engine/Scene/Camera.h"

namespace {

S_MATRIX44 Identity()
{
    S_MATRIX44 m = {};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// A zero vector comes back unchanged instead of being divided by zero; w passes through untouched.
S_VECTOR4 Normalised(const S_VECTOR4& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length <= 0.0f)
        return v;
    return {v.x / length, v.y / length, v.z / length, v.w};
}

S_VECTOR4 Cross(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

double Reduce360(double v)
{
    // Using floor brings negative angles into range as well: -30 becomes 330, where a plain
    // remainder would stay negative.
    return v - std::floor(v / 360.0) * 360.0;
}

} // namespace

bool InterpolatePath(const float (*path)[3], float t, S_PATH_POINT& out)
{
    // Written as a negated range test so that a NaN t is rejected too.
    if (!path || !(t >= 0.0f && t < 1.0f))
        return false;
    const float x = t * static_cast<float>(kPathEntries);
    int i0 = static_cast<int>(x);
    if (i0 > kPathEntries - 1)
        i0 = kPathEntries - 1;
    const float q = x - static_cast<float>(i0);
    // The path is cyclic: t = 0.9948 gives x of about 95.5, so entry 95 is blended half and half
    // with entry 0.
    const int i1 = i0 + 1 == kPathEntries ? 0 : i0 + 1;
    out.nIndex0 = i0;
    out.nIndex1 = i1;
    out.fFraction = q;
    // The blend is linear and not normalised again, so between two unit entries the result is
    // slightly shorter than 1.
    out.vPosition = {path[i0][0] + (path[i1][0] - path[i0][0]) * q, path[i0][1] + (path[i1][1] - path[i0][1]) * q,
                     path[i0][2] + (path[i1][2] - path[i0][2]) * q, 1.0f};
    return true;
}

int32_t DayNumber(int32_t year, int32_t month, int32_t day)
{
    // The divisions must stay integer ones, since their truncation does the calendar work. For 1
    // January 2005: 735835 - 3508 + 30 + 1 - 730530 = 1828; 1 January 2000 gives 1.
    return 367 * year - 7 * (year + (month + 9) / 12) / 4 + 275 * month / 9 + day - 730530;
}

// Goes from the sun's place on its orbit to ecliptic longitude, then to declination and right
// ascension, and last to the horizon of the place. In the result x points east, y up and z south.
// Angles are in degrees except where K has been applied.
void SunDirection(double d, double lat, double lon, double out[3])
{
    // The degree and radian factors are the program's own roundings, kept for its sky.
    const double K = 0.01745999976992607;
    const double J = 57.272727966308594;
    const double w = 282.9404 + 0.0000470935 * d;
    const double e = 0.016709 - 0.000000001151 * d;
    const double M = Reduce360(356.047 + 0.9856002585 * d);
    // A single correction step stands in for solving Kepler's equation by iteration; it stays
    // close because the eccentricity e is only about 0.0167. The bracket is in degrees and the
    // closing K makes E radians.
    const double E = (M + 57.29577791868205 * e * std::sin(K * M) * (1.0 + e * std::cos(K * M))) * K;
    const double v = J * std::atan2(std::sqrt(1.0 - e * e) * std::sin(E), std::cos(E) - e);
    const double lonSun = Reduce360(v + w);
    const double xs = std::cos(K * lonSun);
    const double ys = std::sin(K * lonSun);
    const double ecl = K * (23.4393 - 0.0000003563 * d);
    const double ye = ys * std::cos(ecl);
    const double ze = ys * std::sin(ecl);
    const double decl = std::atan2(ze, std::sqrt(xs * xs + ye * ye));
    const double ra = J * std::atan2(ye, xs);
    const double L = Reduce360(M + w);
    const double gmst0 = L / 15.0 + 12.0;
    // The fraction of d is the universal time of day, so d must carry the time as well as the day
    // number.
    const double ut = (d - std::trunc(d)) * 24.0;
    // The sum is in hours, with 15 degrees of longitude to the hour, and the last factor turns it
    // back into degrees to match ra.
    const double sidereal = (gmst0 + ut + lon / 15.0) * 15.0;
    const double ha = K * (sidereal - ra);
    const double X = std::cos(ha) * std::cos(decl);
    const double Y = std::sin(ha) * std::cos(decl);
    const double Z = std::sin(decl);
    const double la = K * lat;
    out[0] = -Y;
    out[1] = X * std::cos(la) + Z * std::sin(la);
    out[2] = X * std::sin(la) - Z * std::cos(la);
}

S_VECTOR4 DirectionFromAngles(float azimuth, float elevation)
{
    // Just short of a right angle the tangent below grows without useful limit, so the poles are
    // answered directly.
    if (elevation > 1.5706f)
        return {0.0f, 1.0f, 0.0f, 1.0f};
    if (elevation < -1.5706f)
        return {0.0f, -1.0f, 0.0f, 1.0f};
    // The horizontal part has length 1, so tan(elevation) is the matching height. At 45 degrees y
    // is 1 before normalising and about 0.707 after.
    S_VECTOR4 v = Normalised({std::cos(azimuth), std::tan(elevation), std::sin(azimuth), 0.0f});
    v.w = 1.0f;
    return v;
}

CCelestialBody::CCelestialBody(float s)
{
    m_aQuad[0] = {-s, s, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    m_aQuad[1] = {-s, -s, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f};
    m_aQuad[2] = {s, s, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f};
    m_aQuad[3] = {s, -s, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f};
    m_mWorld = Identity();
}

CSunBody::CSunBody() : CCelestialBody(0.03f) {}

void CSunBody::SetDate(int32_t year, int32_t month, int32_t day)
{
    m_nYear = year;
    m_nMonth = month;
    m_nDay = day;
}

bool CSunBody::Init()
{
    if (m_nYear < 0 || m_nMonth < 0 || m_nMonth > 12 || m_nDay < 0 || m_nDay > 31) {
        // The owner and the raw pointer are cleared together, as m_pPath would otherwise point at
        // freed memory. A null path then makes UpdateAndEvaluate return false.
        m_pOwnPath.reset();
        m_pPath = nullptr;
        return false;
    }
    if (!m_pOwnPath)
        m_pOwnPath = std::make_unique<S_BODY_PATH>();
    *m_pOwnPath = S_BODY_PATH();
    m_pPath = m_pOwnPath->a;
    ComputeAstronomicalPath();
    return true;
}

void CSunBody::ComputeAstronomicalPath()
{
    if (!m_pPath)
        return;
    // The two halves of the path use different time steps, so an entry's index is not proportional
    // to universal time. Entries 0 to 47 cover 48 x 0.007761646 = 0.372559 days (about 8.9 hours),
    // and entries 48 to 95 cover the rest of the day. The offset in the second loop must match the
    // end of the first.
    const double d0 = DayNumber(m_nYear, m_nMonth, m_nDay);
    double v[3];
    for (int k = 0; k < 48; ++k) {
        SunDirection(d0 + k * 0.007761646, m_fLatitude, m_fLongitude, v);
        for (int c = 0; c < 3; ++c)
            m_pPath[k][c] = static_cast<float>(v[c]);
    }
    for (int k = 0; k < 48; ++k) {
        SunDirection(d0 + 0.372559 + k * 0.013071687, m_fLatitude, m_fLongitude, v);
        for (int c = 0; c < 3; ++c)
            m_pPath[48 + k][c] = static_cast<float>(v[c]);
    }
    m_LightPath1.a[0][0] = m_pPath[0][0];
    m_LightPath2.a[0][0] = m_pPath[0][0];
}

// Passes no shading record, so only the last point and the world matrix change; a rejected t or
// radius leaves both as they were.
void CSunBody::Update(float t, const qel2::S_CAMERA* camera, float radius)
{
    S_ENVIRONMENT_EVAL_OUTPUT out;
    UpdateAndEvaluate(t, camera, radius, nullptr, out);
}

bool CSunBody::UpdateAndEvaluate(float t, const qel2::S_CAMERA* camera, float radius, S_ENVIRONMENT_SHADING* shading,
                                 S_ENVIRONMENT_EVAL_OUTPUT& out)
{
    if (!(t >= 0.0f && t < 1.0f) || radius < 0.0f || !m_pPath)
        return false;
    S_PATH_POINT point;
    if (!InterpolatePath(m_pPath, t, point))
        return false;
    m_LastPoint = point;
    const S_VECTOR4& p = point.vPosition;
    // The raw cross product of up and P: its length is the sine of the angle for a unit P.
    const S_VECTOR4 axis = {p.z, 0.0f, -p.x, 0.0f};
    // Rounding can push y just past 1, and acos would then return NaN and spoil the whole matrix.
    const float cosine = p.y < -1.0f ? -1.0f : (p.y > 1.0f ? 1.0f : p.y);
    const float angle = std::acos(cosine);
    const float s = std::sin(angle * 0.5f);
    S_VECTOR4 q = {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // For a point straight down the axis is zero and the half-angle cosine almost zero, so the
    // length nearly vanishes; the test keeps a zero from being divided by.
    if (length > 0.0f)
        q = {q.x / length, q.y / length, q.z / length, q.w / length};
    else
        q = {0.0f, 0.0f, 0.0f, 1.0f};
    const S_VECTOR4 scale = {radius, radius, radius, 1.0f};
    const S_VECTOR4 eye = camera ? camera->vEye : S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f};
    MatrixFromScaleRotationTranslation(&m_mWorld, scale, q, eye);
    // The light paths are sampled with the same indices and fraction as the sun, which keeps them
    // in step. Without a shading record, out is left untouched.
    if (shading) {
        S_ENVIRONMENT_EVAL_INPUT in;
        in.pKeys = &m_Keys;
        in.pPrevious = &m_PreviousKeys;
        in.fBlend = m_fKeyBlend;
        in.fDayFraction = t;
        in.vSun = p;
        in.nPathIndex0 = point.nIndex0;
        in.nPathIndex1 = point.nIndex1;
        in.fPathFraction = point.fFraction;
        in.pLightPath1 = m_LightPath1.a;
        in.pLightPath2 = m_LightPath2.a;
        EvaluateEnvironmentShading(*shading, in, out);
    }
    return true;
}

void CSunBody::BuildLightPaths(const S_ENVIRONMENT_TABLE& table, const float azimuths[24])
{
    // Works without a prior Init, and overwrites an astronomical path if there is one.
    if (!m_pOwnPath)
        m_pOwnPath = std::make_unique<S_BODY_PATH>();
    m_pPath = m_pOwnPath->a;
    S_VECTOR4 sun[24], one[24], two[24];
    const float* row0 = reinterpret_cast<const float*>(table.GetLightPathRow(0));
    const float* row4 = reinterpret_cast<const float*>(table.GetLightPathRow(4));
    const float* row6 = reinterpret_cast<const float*>(table.GetLightPathRow(6));
    for (int i = 0; i < 24; ++i) {
        sun[i] = DirectionFromAngles(azimuths[i], -row0[i] * 0.017453292f);
        one[i] = DirectionFromAngles(1.8328270f, -row4[i] * 0.017453292f);
        two[i] = DirectionFromAngles(-1.4906480f, -row6[i] * 0.017453292f);
        // Hours 12 to 23 have their height mirrored. A row value of 30 degrees gives y = -0.5 at
        // hour 3 but +0.5 at hour 14.
        if (i > 11)
            sun[i].y = -sun[i].y;
    }
    for (int j = 0; j < kPathEntries; ++j) {
        // Four entries fall in each hour: j = 95 gives x = 23.75, so hour 23 is blended three
        // quarters of the way to hour 0.
        const float x = static_cast<float>(j) / 96.0f * 24.0f;
        const int h = static_cast<int>(x);
        const int n = h + 1 == 24 ? 0 : h + 1;
        const float f = x - static_cast<float>(h);
        auto lerp = [f](const S_VECTOR4& a, const S_VECTOR4& b, float* to) {
            to[0] = a.x + (b.x - a.x) * f;
            to[1] = a.y + (b.y - a.y) * f;
            to[2] = a.z + (b.z - a.z) * f;
        };
        lerp(sun[h], sun[n], m_pPath[j]);
        lerp(one[h], one[n], m_LightPath1.a[j]);
        lerp(two[h], two[n], m_LightPath2.a[j]);
    }
}

// Update builds the moon's matrix from unit axes, so this half size is already in world units,
// whereas the sun's is scaled by the radius.
CMoonBody::CMoonBody() : CCelestialBody(10000.0f) {}

bool CMoonBody::InitFromTable(const uint8_t* table, size_t size)
{
    // A missing table or one of another size is not an error: the days are zeroed and the call
    // still succeeds. Only the texture and the angle are taken from each record.
    if (table && size == kMoonTableSize) {
        for (int d = 0; d < kMoonDays; ++d) {
            const uint8_t* record = table + kMoonRecordSize * static_cast<size_t>(d);
            std::memcpy(&m_anDayTexture[d], record, sizeof(int16_t));
            std::memcpy(&m_afDayAngle[d], record + offsetof(S_MOON_RECORD, fAngle), sizeof(float));
        }
    } else {
        std::memset(m_anDayTexture, 0, sizeof(m_anDayTexture));
        std::memset(m_afDayAngle, 0, sizeof(m_afDayAngle));
    }
    // Made only once, so a repeated call keeps the path, the alphas and the chosen day; new table
    // values show after the next SetDay.
    if (!m_pRecord) {
        m_pRecord = std::make_unique<S_MOON_RECORD>();
        std::memset(m_pRecord.get(), 0, sizeof(S_MOON_RECORD));
        // The moon rises from 18:00, shows fully from about 19:15 to 04:00 and is gone after
        // 05:15.
        for (int k = 0; k < 5; ++k) {
            // Going by these clock times entry 0 is 06:00, so 18:00 is entry 48. The rise runs 0,
            // 51, 102, 153, 204 and the fall 255, 204, 153, 102, 51.
            m_pRecord->anAlpha[48 + k] = static_cast<uint8_t>(static_cast<float>(k) * 0.2f * 255.0f);
            m_pRecord->anAlpha[88 + k] = static_cast<uint8_t>(static_cast<float>(5 - k) * 0.2f * 255.0f);
        }
        for (int k = 53; k <= 87; ++k)
            m_pRecord->anAlpha[k] = 255;
    }
    m_pPath = m_pRecord->afPath;
    return true;
}

void CMoonBody::SetDay(int32_t day)
{
    // A day outside the table keeps the previous texture and angle.
    if (day < 0 || day >= kMoonDays || !m_pRecord)
        return;
    m_pRecord->nTexture = m_anDayTexture[day];
    m_pRecord->fAngle = m_afDayAngle[day];
}

void CMoonBody::SetPathFromSun(const CSunBody& sun)
{
    const float (*path)[3] = sun.GetPath();
    if (!m_pRecord || !path)
        return;
    // Puts the moon opposite the sun. The values are copied, so a rebuilt sun path needs another
    // call.
    for (int j = 0; j < kPathEntries; ++j)
        for (int c = 0; c < 3; ++c)
            m_pRecord->afPath[j][c] = -path[j][c];
}

void CMoonBody::Update(float t, const qel2::S_CAMERA* camera, float radius)
{
    S_PATH_POINT point;
    if (!(t >= 0.0f && t < 1.0f) || radius < 0.0f || !InterpolatePath(m_pPath, t, point))
        return;
    if (!m_pRecord) {
        m_mWorld = Identity();
        m_vColour.w = 0.0f;
        return;
    }
    S_VECTOR4 back = {0.0f, 0.0f, 1.0f, 0.0f};
    S_VECTOR4 up = {0.0f, 1.0f, 0.0f, 0.0f};
    if (camera) {
        back = Normalised({camera->vEye.x - camera->vTarget.x, camera->vEye.y - camera->vTarget.y,
                           camera->vEye.z - camera->vTarget.z, 0.0f});
        up = camera->vUp;
    }
    const S_VECTOR4 right = Normalised(Cross(up, back));
    // The up axis is derived again from the other two, so the quad stays square even if the
    // camera's up vector is not perpendicular to its view.
    const S_VECTOR4 upPrime = Normalised(Cross(back, right));
    const float a = m_pRecord->fAngle;
    const float c = std::cos(a);
    const float s = std::sin(a);
    // Turns the quad about the view axis by the day's angle; at a quarter turn row0 becomes
    // upPrime and row1 the reverse of right.
    const S_VECTOR4 row0 = {c * right.x + s * upPrime.x, c * right.y + s * upPrime.y, c * right.z + s * upPrime.z, 0.0f};
    const S_VECTOR4 row1 = {-s * right.x + c * upPrime.x, -s * right.y + c * upPrime.y, -s * right.z + c * upPrime.z, 0.0f};
    const S_VECTOR4 rows[4] = {row0, row1, {back.x, back.y, back.z, 0.0f},
                               {radius * point.vPosition.x, radius * point.vPosition.y, radius * point.vPosition.z, 1.0f}};
    for (int r = 0; r < 4; ++r) {
        m_mWorld.m[r][0] = rows[r].x;
        m_mWorld.m[r][1] = rows[r].y;
        m_mWorld.m[r][2] = rows[r].z;
        m_mWorld.m[r][3] = rows[r].w;
    }
    // Alpha is blended like the position: halfway between entries 50 (102) and 51 (153) it is
    // 127.5, which gives an opacity of 0.5.
    const float a0 = m_pRecord->anAlpha[point.nIndex0];
    const float a1 = m_pRecord->anAlpha[point.nIndex1];
    m_vColour = {1.0f, 1.0f, 1.0f, (a0 + (a1 - a0) * point.fFraction) / 255.0f};
}
