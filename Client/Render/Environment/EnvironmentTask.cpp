/*
 * Keeps the day fraction, the weather and the area's table, and turns them each frame into sun,
 * moon, cloud, star and shading state. Messages arrive in HandleMessage, which initialises the
 * task, enters an area or changes weather and time. EnterArea loads the table first, because the
 * sky gradient, the weather keys and the light paths are all built from it. UpdateState advances
 * the clock before it places the sun, moon and stars, then moves a running weather transition on.
 * Two gradient textures are held, one being drawn and one prepared for the weather that is fading
 * in.
 */
#include "Client/Render/Environment/EnvironmentTask.h"

#include <cstring>
#include <new>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Base/GameClock.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Base/TaskMessage.h"

CEnvironmentTask g_EnvironmentTask;

namespace {

// The hourly sun azimuths (radians) the light paths use when no constant azimuth is asked for.
const float kBuiltInAzimuths[24] = {0.586f, 0.721f, 0.87f,  1.036f, 1.217f, 1.413f, 1.614f,  1.814f,
                                    2.004f, 2.179f, 2.338f, 2.481f, 2.61f,  2.809f, 2.997f,  3.2f,
                                    3.466f, 3.931f, -1.436f, -0.636f, -0.245f, -0.004f, 0.192f, 0.382f};

// Effect commands of the weather.
enum : int32_t {
    EFFECT_STREAK_LIGHT = 1,
    EFFECT_STREAK_MEDIUM = 2,
    EFFECT_STREAK_HEAVY = 3,
    // This one command ends the streaks whichever of the three strengths started them.
    EFFECT_STREAK_OFF = 4,
    EFFECT_FLAKE1_ON = 23,
    EFFECT_FLAKE1_OFF = 24,
};

constexpr int32_t kSceneCreateSky = 1;
constexpr int32_t kSceneDestroySky = 11;

IEnvironmentServices s_NoServices;

} // namespace

// The day starts at 06:00, so the hour is shifted back by six and wrapped: 18:30 gives h = 12 and
// 0.5 + 0.0208 = 0.5208, while 05:59 gives h = 23 and about 0.9993. Callers rely on out keeping
// its old value when the time is rejected.
bool DayFractionFromClock(float& out, uint32_t hour, uint32_t minute)
{
    if (hour >= 24 || minute >= 60)
        return false;
    int32_t h = static_cast<int32_t>(hour) - 6;
    if (h < 0)
        h += 24;
    const float value = static_cast<float>(h) * 0.041666668f + static_cast<float>(minute) * 0.00069444446f;
    // Written as a negated comparison so that a sum rounded up to 1 is refused and the result
    // stays below 1.
    if (value < 0.0f || !(value < 1.0f))
        return false;
    out = value;
    return true;
}

CEnvironmentTask::CEnvironmentTask() : CStateTask(kTaskEnvironment)
{
    m_TransitionTimer.SetDuration(1.0f);
}

CEnvironmentTask::~CEnvironmentTask()
{
    // The textures belong to the device, which may be gone by now: they are let go in OnDestroy
    // and at shut-down, never here.
}

// Falls back to a default object, so callers can use the result without a null check.
IEnvironmentServices& CEnvironmentTask::Services()
{
    return m_pServices ? *m_pServices : s_NoServices;
}

// The fallback can itself be null, so both users test the result before opening a file.
IFileDataManager* CEnvironmentTask::Files() const
{
    return m_pFiles ? m_pFiles : g_GraphicsTask.GetResourceManager().GetFileDataManager();
}

S_ENVIRONMENT_SHADING* CEnvironmentTask::Shading() const
{
    return m_pShading ? m_pShading : &g_GraphicsTask.GetShading();
}

// Slot 7, the value the task starts with, is outside the range and gives null; UpdateState then
// idles until a slot from 0 to 6 is chosen.
qel2::CCamera* CEnvironmentTask::GetCamera(int32_t slot)
{
    return slot >= 0 && slot <= 6 ? Services().GetCamera(slot) : nullptr;
}

// Returns Initialize's result for a message of no kind, 0 for a data message with an unknown sub
// id, and 1 for everything else, including requests whose values were ignored.
int CEnvironmentTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_NONE)
        return Initialize();
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    const TaskPayloadWord p0 = msg.anParam[0];
    switch (msg.nSubId) {
    case 0:
        // Steps through slots 0 to 6 and wraps; both 6 and the starting value 7 lead to 0.
        m_nCameraSlot = m_nCameraSlot + 1 < 7 ? m_nCameraSlot + 1 : 0;
        return 1;
    case 1:
        if (p0 != 7)
            m_nCameraSlot = static_cast<int32_t>(p0);
        return 1;
    case 2:
        EnterArea(static_cast<uint32_t>(p0));
        return 1;
    case 3:
        // A locked weather ignores this gradual change; only the immediate change of sub id 4
        // still gets through.
        if (!m_nWeatherLocked && p0 >= 1 && p0 <= 6)
            BeginWeatherTransition(static_cast<int32_t>(p0), 15.0f);
        return 1;
    case 4:
        // The lock is taken even when the kind is out of range, which freezes the current weather.
        // EnterArea releases it.
        m_nWeatherLocked = 1;
        if (p0 >= 1 && p0 <= 6)
            SetWeather(static_cast<int32_t>(p0));
        return 1;
    case 5: {
        // The third parameter is signed and counts 1/500 of a day per unit of frame time, so 5
        // gives a speed of 0.01. It is stored even when the hour or minute is then rejected.
        m_fClockSpeed = static_cast<float>(static_cast<int32_t>(msg.anParam[2])) / 500.0f;
        const uint32_t hour = static_cast<uint32_t>(msg.anParam[0]);
        const uint32_t minute = static_cast<uint32_t>(msg.anParam[1]);
        if (hour < 24 && minute < 60)
            SetTimeOfDay(1, static_cast<int32_t>(hour), static_cast<int32_t>(minute));
        return 1;
    }
    default:
        return 0;
    }
}

void CEnvironmentTask::ReleaseGradientTextures()
{
    if (m_pGradientTexture)
        m_pGradientTexture->Release();
    if (m_pNextGradientTexture)
        m_pNextGradientTexture->Release();
    m_pGradientTexture = nullptr;
    m_pNextGradientTexture = nullptr;
}

// Returns 1 only when a graphics device exists to hold the gradient textures. The meshes, the
// bodies and the request to create the sky are handled either way.
int CEnvironmentTask::Initialize()
{
    BuildDomeMesh(m_Dome, m_nDomeSegments, m_nDomeRings, m_fDomeSpan);
    m_Sun.Init();
    std::vector<uint8_t> moonTable;
    bool haveMoonTable = false;
    if (IFileDataManager* files = Files()) {
        if (CSizedInputStream* stream = files->Open(kMoonTableFileId)) {
            const uint32_t size = stream->GetSize();
            if (size == kMoonTableSize) {
                moonTable.resize(size);
                // The table counts only if its size matches and every byte was read; otherwise the
                // moon is initialised with a null table of size 0.
                haveMoonTable = stream->Read(moonTable.data(), 0, size) == size;
            }
            files->Close(stream);
        }
    }
    m_Moon.InitFromTable(haveMoonTable ? moonTable.data() : nullptr, haveMoonTable ? moonTable.size() : 0);
    // The moon takes its path from the sun, so the sun has to be initialised before this.
    m_Moon.SetPathFromSun(m_Sun);
    m_CloudLayer.SetGeometry(0.348888f, 20, m_fSkyRadius);
    m_CloudLayer.BuildMesh();
    int result = 0;
    if (qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice()) {
        // Textures from an earlier call are released first, or their references would be lost when
        // the pointers are overwritten.
        ReleaseGradientTextures();
        m_pGradientTexture = device->CreateTexture(32, 32, 1, qel2::FORMAT_A8R8G8B8, 0);
        m_pNextGradientTexture = device->CreateTexture(32, 32, 1, qel2::FORMAT_A8R8G8B8, 0);
        result = 1;
    }
    m_nSkySuppressed = 0;
    S_TASK_MESSAGE create(kTaskSceneRender, TASK_KIND_DATA, kSceneCreateSky, 0);
    SendTaskMessage(create);
    return result;
}

int CEnvironmentTask::LoadEnvironmentTable(uint32_t index)
{
    IFileDataManager* files = Files();
    if (!files)
        return 0;
    // Only the low 16 bits of the index are used, so it cannot disturb the file base: index 0x12
    // opens 0x020B0012.
    CSizedInputStream* stream = files->Open(kEnvironmentTableFileBase | (index & 0xFFFF));
    if (!stream)
        return 0;
    const uint32_t size = stream->GetSize();
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        // The stream is closed on this path too, as the early return skips the normal close.
        files->Close(stream);
        return 0;
    }
    const uint32_t read = size ? stream->Read(bytes.data(), 0, size) : 0;
    files->Close(stream);
    // A short read is a damaged file: it fails and leaves the table as it was, so area entry
    // keeps the table it had.
    if (read < size)
        return 0;
    return m_Table.Parse(bytes.data(), bytes.size()) ? 1 : 0;
}

// The current keys become the previous ones before the new set is selected, giving the sun both
// ends of a blend. For a kind without keys SelectKeys changes nothing, and both ends are then
// equal.
void CEnvironmentTask::SelectWeatherKeys()
{
    m_Sun.GetPreviousKeys() = m_Sun.GetKeys();
    m_Table.SelectKeys(m_nWeatherKind, m_Sun.GetKeys());
}

// Builds the texels for the current weather kind and uploads them to the drawn texture or to the
// waiting one. Returns false for a kind without an index or a failed lock, but true when there is
// no texture, as without a device there is nothing to fill.
bool CEnvironmentTask::BuildSkyGradient(bool intoDrawn)
{
    const int w = WeatherKindToIndex(m_nWeatherKind);
    if (w < 0)
        return false;
    uint32_t texels[32 * 32];
    BuildGradientTexels(m_Table, texels, w);
    qel2::CDX9Texture* target = intoDrawn ? m_pGradientTexture : m_pNextGradientTexture;
    if (!target)
        return true;
    void* bits = nullptr;
    const int pitch = target->LockRect(&bits, 0, 1);
    if (!bits || pitch <= 0)
        return false;
    // The texels go as one block from the start of the locked area, as the pitch of a 32-wide
    // 32-bit texture is 128 bytes; a padded pitch is honoured row by row, since one block would
    // shift each row further along and shear the gradient.
    if (pitch == 128) {
        std::memcpy(bits, texels, sizeof(texels));
    } else {
        for (int y = 0; y < 32; ++y)
            std::memcpy(static_cast<uint8_t*>(bits) + static_cast<size_t>(pitch) * y, texels + 32 * y, 128);
    }
    target->GetTexture2D()->UnlockRect(0);
    return true;
}

// The result of the load is not checked: if it fails, everything below is rebuilt from the table
// already held. SetWeather applies the current kind again so that keys, clouds and gradients come
// from the new table without a fade.
void CEnvironmentTask::EnterArea(uint32_t tableIndex)
{
    LoadEnvironmentTable(tableIndex);
    BuildSkyGradient(true);
    SetWeather(m_nWeatherKind);
    BuildLightPaths(0, 0.0f);
    Services().StopAmbientEffects();
    m_nSkySuppressed = 0;
    SetSkyRadius(400000.0f);
    m_nFreeRunning = 0;
    m_nWeatherLocked = 0;
    int32_t hour = 0, minute = 0, day = 0;
    const bool clock = Services().GetGameClock(hour, minute, day);
    float t = 0.5f;
    // A missing clock or an invalid time falls back to 0.5, which is 18:00. A negative hour
    // becomes a huge unsigned value in the cast and is rejected as well.
    if (!clock || !DayFractionFromClock(t, static_cast<uint32_t>(hour), static_cast<uint32_t>(minute)))
        t = 0.5f;
    m_fDayFraction = t;
    m_nIsDay = m_fDayFraction < 0.5f ? 1 : 0;
    m_nDayOfYear = clock ? day : 0;
    m_Moon.SetDay(m_nDayOfYear);
}

// An invalid time keeps the present day fraction while the day is still taken over. The moon is
// moved only for days from 0 up to kMoonDays - 1.
void CEnvironmentTask::SetDate(int32_t day, int32_t hour, int32_t minute)
{
    if (hour >= 0 && hour < 24 && minute >= 0 && minute < 60)
        DayFractionFromClock(m_fDayFraction, static_cast<uint32_t>(hour), static_cast<uint32_t>(minute));
    m_nIsDay = m_fDayFraction < 0.5f ? 1 : 0;
    m_nDayOfYear = day;
    if (day >= 0 && day < kMoonDays)
        m_Moon.SetDay(day);
}

// A non-zero freeRunning makes AdvanceClock use the clock speed and stop following the game clock.
// An invalid time keeps the current fraction but still switches the mode.
void CEnvironmentTask::SetTimeOfDay(int32_t freeRunning, int32_t hour, int32_t minute)
{
    m_nFreeRunning = freeRunning;
    DayFractionFromClock(m_fDayFraction, static_cast<uint32_t>(hour), static_cast<uint32_t>(minute));
    m_nIsDay = m_fDayFraction < 0.5f ? 1 : 0;
}

void CEnvironmentTask::SetSkyRadius(float radius)
{
    // The negated test also turns away NaN, which a plain "radius <= 0" would let through.
    if (!(radius > 0.0f))
        return;
    m_fSkyRadius = radius;
    m_CloudLayer.SetRadius(radius);
}

// Refills the constant row on every call but uses it only when asked to. The moon's path is
// derived from the sun's, so it must be refreshed after each rebuild.
void CEnvironmentTask::BuildLightPaths(int32_t useConstantAzimuth, float azimuth)
{
    for (float& a : m_afConstantAzimuth)
        a = azimuth;
    m_Sun.BuildLightPaths(m_Table, useConstantAzimuth ? m_afConstantAzimuth : kBuiltInAzimuths);
    m_Moon.SetPathFromSun(m_Sun);
}

// Expects a kind from 1 to 6, which the callers check, since kind - 1 indexes the weather rows.
// With a duration of 0 no timer starts, and SetWeather finishes the change itself.
void CEnvironmentTask::BeginWeatherTransition(int32_t kind, float duration)
{
    m_nWeatherKind = kind;
    SelectWeatherKeys();
    m_Sun.SetKeyBlend(0.0f);
    // The new gradient goes into the waiting texture, so the drawn one keeps the old sky until the
    // transition ends.
    BuildSkyGradient(false);
    m_CloudLayer.fCrossFade = 0.0f;
    m_CloudLayer.nPendingTexture = kind != 1 ? 1 : 0;
    if (duration > 0.0f) {
        m_TransitionTimer.SetDuration(duration);
        m_TransitionTimer.Restart();
        m_nTransitionActive = 1;
    }
    const int w = kind - 1;
    // Each start value is what the cloud layer shows now, so a transition that interrupts another
    // carries on from the half-way clouds without a jump.
    m_fWindFrom = m_CloudLayer.fWindAngle;
    m_fWindTo = m_Table.GetWeatherRow(2, w);
    m_fScrollFrom = m_CloudLayer.fScrollSpeed;
    m_fScrollTo = m_Table.GetWeatherRow(3, w);
    m_fCoverFrom = m_CloudLayer.fCover;
    m_fCoverTo = m_Table.GetWeatherRow(0, w);
    m_fDensityFrom = m_CloudLayer.fDensity;
    m_fDensityTo = m_Table.GetWeatherRow(1, w);

    IEnvironmentServices& services = Services();
    auto flakesOff = [&] {
        if (services.IsFlake1On())
            services.SendEffectCommand(EFFECT_FLAKE1_OFF);
    };
    switch (kind) {
    case 1:
    // Rain-like streaks and flakes exclude each other: kinds 1 and 2 stop both, 3 to 5 stop the
    // flakes and set a streak strength, and 6 stops the streaks and starts the flakes. Off
    // commands are sent only when that effect is on.
    case 2:
        if (services.IsStreakOn())
            services.SendEffectCommand(EFFECT_STREAK_OFF);
        flakesOff();
        break;
    case 3:
        flakesOff();
        services.SendEffectCommand(EFFECT_STREAK_LIGHT);
        break;
    case 4:
        flakesOff();
        services.SendEffectCommand(EFFECT_STREAK_MEDIUM);
        break;
    case 5:
        flakesOff();
        services.SendEffectCommand(EFFECT_STREAK_HEAVY);
        break;
    case 6:
        if (services.IsStreakOn())
            services.SendEffectCommand(EFFECT_STREAK_OFF);
        services.SendEffectCommand(EFFECT_FLAKE1_ON);
        break;
    default:
        break;
    }
}

void CEnvironmentTask::ApplyCloudValues(float cover, float density, float wind, float scroll)
{
    m_CloudLayer.SetCover(cover);
    m_CloudLayer.SetDensity(density);
    m_CloudLayer.SetWind(wind);
    m_CloudLayer.fScrollSpeed = scroll;
}

// Runs the transition setup with no duration, then forces its end state. The order matters,
// because the setup sets the key blend to 0 and saves the old keys, which the lines after it undo.
void CEnvironmentTask::SetWeather(int32_t kind)
{
    if (kind < 1 || kind > 6)
        return;
    BeginWeatherTransition(kind, 0.0f);
    // The setup filled only the waiting texture; this fills the drawn one, so both hold the same
    // sky.
    BuildSkyGradient(true);
    m_Sun.SetKeyBlend(1.0f);
    m_Sun.ClearPreviousKeys();
    m_TransitionTimer.Complete();
    const int w = kind - 1;
    ApplyCloudValues(m_Table.GetWeatherRow(0, w), m_Table.GetWeatherRow(1, w), m_Table.GetWeatherRow(2, w),
                     m_Table.GetWeatherRow(3, w));
    m_CloudLayer.nTexture = kind != 1 ? 1 : 0;
    m_StarField.fClearFactor = kind == 1 ? 1.0f : 0.0f;
    // A fade that was already running is still marked active after the setup, so it is cancelled
    // here.
    m_nTransitionActive = 0;
}

void CEnvironmentTask::AdvanceDay()
{
    m_nDayOfYear = m_nDayOfYear + 1 >= kMoonDays ? 0 : m_nDayOfYear + 1;
    m_Moon.SetDay(m_nDayOfYear);
}

void CEnvironmentTask::AdvanceClock(float dt)
{
    if (m_nFreeRunning) {
        m_fDayFraction += dt * m_fClockSpeed;
        if (m_fDayFraction >= 1.0f) {
            m_fDayFraction = 0.0f;
            AdvanceDay();
        }
        // Free running never consults the game clock.
        return;
    }
    int32_t hour = 0, minute = 0, day = 0;
    if (!Services().GetGameClock(hour, minute, day))
        return;
    // The stored minute starts at 999, which no real minute equals, so the first call works out a
    // rate before any step uses it.
    if (minute == m_nLastGameMinute) {
        m_fDayFraction += dt * m_fClockRate;
        if (m_fDayFraction >= 1.0f) {
            // Only the whole part is dropped, so the overshoot carries into the new day: 1.02
            // becomes 0.02.
            m_fDayFraction -= static_cast<float>(static_cast<int32_t>(m_fDayFraction));
            AdvanceDay();
        }
    } else {
        float target = 0.0f;
        if (DayFractionFromClock(target, static_cast<uint32_t>(hour), static_cast<uint32_t>(minute))) {
            // The drawn time is never set to the game time; its rate is adjusted once a minute to
            // close the gap smoothly. With 0.999 drawn and a target of 0, diff is -0.999 and wraps
            // to 0.001.
            float diff = target - m_fDayFraction;
            // Passing 06:00 wraps the day fraction; a clock set back only slows the drawn one.
            if (diff < -0.8f)
                diff += 1.0f;
            else if (diff < -0.00138885f)
                diff = -0.00138885f;
            // The base rate is one day in 3600 units of frame time. The clamp above limits a
            // negative diff's share to about -0.0000139, so the rate stays near 0.000264 and the
            // drawn time does not run backwards.
            m_fClockRate = diff * 0.01f + 0.000277778f;
        }
        m_nLastGameMinute = minute;
    }
    // The fraction is -1 until a time has been set, and this lifts it to the start of the day.
    if (m_fDayFraction < 0.0f)
        m_fDayFraction = 0.0f;
}

void CEnvironmentTask::UpdateState()
{
    qel2::CCamera* camera = GetCamera(m_nCameraSlot);
    // Without a camera nothing advances, not even the clock or a transition. The sky time of 90
    // lies outside the range of a day fraction.
    if (!camera) {
        m_fSkyTime = 90.0f;
        return;
    }
    const float dt = g_afFrameDelta[0];
    AdvanceClock(dt);

    S_ENVIRONMENT_EVAL_OUTPUT out;
    // When the evaluation fails, the brightness and tone values of the last successful one stay in
    // use.
    if (m_Sun.UpdateAndEvaluate(m_fDayFraction, camera, m_fSkyRadius, Shading(), out)) {
        m_CloudLayer.fTwilight = out.fTwilight;
        m_fSkyBrightness = out.fSkyBrightness;
        m_fSecondaryBrightness = out.fSecondaryBrightness;
        std::memcpy(m_afTone, out.afTone, sizeof(m_afTone));
        Services().SetToneParameters(out.afTone[0], out.afTone[1], out.afTone[2]);
        Services().SetHdrParameter12(out.afTone[3]);
    }
    m_Moon.Update(m_fDayFraction, camera, m_fSkyRadius);
    m_fSkyTime = m_fDayFraction;

    m_CloudLayer.fFrameDelta = dt;
    if (m_CloudLayer.nPendingTexture >= 0) {
        // The cross-fade uses the progress from before this frame's timer step. The pending
        // texture is therefore taken over on the frame after the transition ends.
        if (m_nTransitionActive) {
            m_CloudLayer.fCrossFade = m_TransitionTimer.GetProgress();
        } else {
            m_CloudLayer.nTexture = m_CloudLayer.nPendingTexture;
            m_CloudLayer.nPendingTexture = -1;
            m_CloudLayer.fCrossFade = 1.0f;
        }
    }
    m_StarField.Advance(dt, m_nWeatherKind);
    m_StarField.SetVisibility(m_fDayFraction);

    if (m_nTransitionActive) {
        if (m_TransitionTimer.Advance(dt)) {
            const float p = m_TransitionTimer.GetProgress();
            // Linear mix: at p = 0.25, a cover going from 0.2 to 0.6 gives 0.75 * 0.2 + 0.25 * 0.6
            // = 0.3.
            auto mix = [p](float from, float to) { return (1.0f - p) * from + p * to; };
            ApplyCloudValues(mix(m_fCoverFrom, m_fCoverTo), mix(m_fDensityFrom, m_fDensityTo),
                             mix(m_fWindFrom, m_fWindTo), mix(m_fScrollFrom, m_fScrollTo));
            m_Sun.SetKeyBlend(p);
        } else {
            m_Sun.SetKeyBlend(1.0f);
            m_Sun.ClearPreviousKeys();
            m_nTransitionActive = 0;
            // Swapping the pointers shows the prepared gradient without another upload, and the
            // old texture becomes the one the next transition fills.
            qel2::CDX9Texture* drawn = m_pGradientTexture;
            m_pGradientTexture = m_pNextGradientTexture;
            m_pNextGradientTexture = drawn;
        }
    }

    // The services hear of day and night only when the flag changes, at 0 (06:00) and 0.5 (18:00),
    // not on every frame.
    if (m_fDayFraction >= 0.0f && m_fDayFraction < 0.5f && !m_nIsDay) {
        m_nIsDay = 1;
        Services().SetDaytime(1);
    } else if (m_fDayFraction >= 0.5f && m_nIsDay) {
        m_nIsDay = 0;
        Services().SetDaytime(0);
    }
}

// The textures are released here, while the device can still be expected to exist, and the
// pointers are cleared so that a second call does no harm.
void CEnvironmentTask::OnDestroy()
{
    m_Dome.Free();
    ReleaseGradientTextures();
    S_TASK_MESSAGE destroy(kTaskSceneRender, TASK_KIND_DATA, kSceneDestroySky);
    SendTaskMessage(destroy);
    DestroyChildren(0);
}
