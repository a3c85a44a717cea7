/*
 * Turns sound ids into playing voices and keeps them in step with the camera and the actors, while
 * music calls go through to the music player under one lock shared with the sound thread. A play
 * call looks the id up in the settings and bank tables, starts a voice in the effect manager and
 * records it in a handle, owned here, in the timed or the untimed set. Actor entries and ambient
 * slots only point at untimed handles. Update, called once a frame, drops ended voices and moves
 * or stops the others. Start comes first, then LoadTables; Stop must end the sound thread before
 * Shutdown lets the engine objects go.
 */
#include "Client/Sound/SoundManager.h"

#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Sound/SndEffectPlayer.h"
#include "Client/3D_Engine/Sound/SndSystem.h"
#include "Client/3D_Engine/SoundDevice.h"
#include "Client/Data/Formats/MrtTable.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Data/Files/WholeFileRead.h"
#include "Client/Base/DelayedMessageTask.h"
#include "Client/Base/ServiceSlot.h"
#include "Client/Sound/DoSound.h"
#include "Client/Sound/SoundResources.h"
#include "Client/Sound/SoundWorld.h"
#include "Client/Base/StartupSwitches.h"
#include "Client/Base/TaskMessage.h"

#include <windows.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

CSoundManager g_SoundManager;

// The position in this list is the column the bank also takes in the remap row: bank 10 stands at
// index 3, so its second copy goes to column 3.
const uint32_t kSoundRemapBanks[kRemapCount] = {5, 6, 7, 10, 11, 12, 13, 107, 108, 114, 115, 123, 0, 0, 0, 0};

namespace {

ISoundWorld s_NoWorld;
CServiceSlot<ISoundWorld> s_World(s_NoWorld);
// The program's own manager is the slot's fallback, so GetSoundManager has an answer before
// anything is installed.
CServiceSlot<ISoundManager> s_Manager(g_SoundManager);

// How long the stop waits for the sound thread's end.
constexpr uint32_t kThreadEndTimeoutMs = CDoSound::kEndTimeoutMs;

} // namespace

ISoundWorld& GetSoundWorld()
{
    return s_World.Get();
}

ISoundWorld* InstallSoundWorld(ISoundWorld* world)
{
    return s_World.Install(world);
}

ISoundManager& GetSoundManager()
{
    return s_Manager.Get();
}

ISoundManager* InstallSoundManager(ISoundManager* manager)
{
    return s_Manager.Install(manager);
}

// Works on squared distances and gives a squared distance back. Up to the near limit the result is
// 0, from the far limit on it is the input, and between them it rises in a straight line, so there
// is no jump at either limit. Halfway between the limits it gives half of kSoundLawFar.
float SoundDistanceLaw(float d2)
{
    if (d2 <= kSoundLawNear)
        return 0.0f;
    if (d2 >= kSoundLawFar)
        return d2;
    return kSoundLawFar * (d2 - kSoundLawNear) / (kSoundLawFar - kSoundLawNear);
}

CSoundManager::CSoundManager()
{
    // A distance of FLT_MAX marks a slot as free. It also makes a free slot win the search for the
    // farthest one, so free slots are used before a playing sound is replaced.
    for (S_AMBIENT_SOUND_SLOT& slot : m_aAmbient)
        slot = {0, 0, FLT_MAX, nullptr, {0, 0, 0, 0}};
}

CSoundManager::~CSoundManager() = default;

CResourceManager* CSoundManager::GetResourceManager() const
{
    return m_pResources ? m_pResources : &g_ResourceManager;
}

// Does nothing until Start has made the lock, so callers need no check of their own. The lock must
// let its owner enter again: EnterArea holds it while LoadBankSet and the methods below it take it
// once more.
void CSoundManager::Lock() const
{
    if (m_pLock)
        m_pLock->Enter();
}

void CSoundManager::Unlock() const
{
    if (m_pLock)
        m_pLock->Leave();
}

namespace {
// Holds the manager's lock for a scope (nothing without one).
class CManagerLock {
public:
    explicit CManagerLock(const CSoundManager& m) : m_Manager(m) { m_Manager.Lock(); }
    ~CManagerLock() { m_Manager.Unlock(); }

private:
    const CSoundManager& m_Manager;
};

float RandomUnit()
{
    // With a largest rand() result of 32767, as on this platform, the answer runs from 0 to 1,
    // both included.
    return static_cast<float>(std::rand()) / 32767.0f;
}

// Distances are whole units below 65536 so that their squares fit 32 bits.
uint32_t SquareClamped(uint32_t d)
{
    // 65535 squared is 4294836225, which still fits; 65536 squared would wrap round to 0 and make
    // the widest range the smallest.
    const uint32_t c = d > 65535u ? 65535u : d;
    return c * c;
}

uint32_t SquareClampedFloat(float f)
{
    // Written as a negated comparison so that a NaN also ends here; converting one to an integer
    // is undefined. Fractions are cut off below: 100.7 becomes 100 and gives 10000.
    if (!(f > 0.0f))
        return 0;
    return SquareClamped(f >= 65535.0f ? 65535u : static_cast<uint32_t>(f));
}
} // namespace

// Answers 1 on each path, even when nothing could be made, because a zero would stop the program's
// start-up. What could not be made stays null, and the other methods test those pointers before
// they use them.
int CSoundManager::Start(void* const* mainWindow)
{
    if (IsSoundDisabled()) {
        qel2::DebugPrint("sound: switched off at start-up, the program stays silent\n");
        return 1;
    }
    SND_SYSTEM_DESC desc = {};
    desc.hWindow = mainWindow ? *mainWindow : nullptr;
    desc.nCoopLevel = 2;
    desc.nSampleRate = 48000;
    desc.nChannels = 2;
    desc.nBitsPerSample = 16;
    m_bPlayInBackground = IsBackgroundSoundEnabled() ? 1 : 0;
    const uint32_t size = CSndSystem::GetRequiredSize(&desc);
    // The sound system is built inside this block, so the block must outlive it: Shutdown destroys
    // the system first and frees the memory after.
    m_pSystemBlock = size ? std::calloc(1, size) : nullptr;
    if (!m_pSystemBlock)
        return 1;
    const int created = CSndSystem::Create(&m_pSystem, &desc, m_pSystemBlock, size);
    if (created != SND_OK || !m_pSystem) {
        // A machine without a sound device runs silently: nothing else is made.
        qel2::DebugPrint("sound: no sound device (result %d), the program stays silent\n", created);
        std::free(m_pSystemBlock);
        m_pSystemBlock = nullptr;
        m_pSystem = nullptr;
        return 1;
    }
    if (!GetSoundModeSwitch())
        m_pSystem->SetOptions(7);
    m_pSystem->Set3DAlgorithm(0);

    qel2::CDX9System* engine = qel2::CDX9System::GetInstance();
    if (!engine)
        return 1;
    bool ok = true;
    qel2::S_SOUND_DEVICE_DESC deviceDesc = {m_pSystem, desc.hWindow, nullptr, 2, 48000, 2, 16, qel2::kSoundPoolSize};
    m_pDevice = qel2::CSoundDevice::Create(0, deviceDesc, &engine->GetMainHeap());
    m_pLock = engine->CreateCriticalSection();
    ok = m_pDevice && m_pLock;
    if (ok) {
        const SND_EFFECT_PLAYER_DESC effects = {0, kSoundBankRows, kSoundBanksPerRow, 128, 80, 80};
        m_pEffects = m_pDevice->CreateEffectManager(effects);
        ok = m_pEffects != nullptr;
    }
    if (ok)
        ok = m_Music.Init(m_pDevice, GetResourceManager());
    // The thread comes last because its service step uses the device and the lock, which must both
    // exist by then.
    if (ok)
        ok = StartThread();
    if (!ok) {
        qel2::DebugPrint("sound: the sound objects or the sound thread could not be made, sound is off\n");
        // Whatever was made before the failure is kept for Shutdown to release. Enable only sets
        // the off flag and silences what exists, so it has to cope with a missing effect manager
        // or lock.
        Enable(0);
        return 1;
    }
    char description[128] = {};
    m_pSystem->GetDeviceDescription(description, sizeof(description));
    qel2::DebugPrint("sound: started on \"%s\", sound thread %u\n", description,
                     static_cast<unsigned>(GetServiceThreadId()));
    return 1;
}

bool CSoundManager::StartThread()
{
    m_pThread = CDoSound::Begin(this, m_nThreadStartTimeout);
    return m_pThread != nullptr;
}

// The member is cleared before the wait, so GetServiceThreadId already answers 0 and no more timer
// messages are aimed at a thread that is ending. Call it without the lock: a thread stuck in
// Service could not reach its quit message, and the wait would run to its full 10 seconds.
void CSoundManager::EndThread()
{
    CDoSound* thread = m_pThread;
    m_pThread = nullptr;
    CDoSound::End(thread, kThreadEndTimeoutMs);
}

uint32_t CSoundManager::GetServiceThreadId() const
{
    return m_pThread ? m_pThread->m_nThreadID : 0;
}

// Runs on the sound thread. The lock keeps the service step from running while the main thread
// changes banks, voices or music.
void CSoundManager::Service()
{
    CManagerLock lock(*this);
    if (m_pDevice && m_pDevice->GetSystem())
        m_pDevice->GetSystem()->Service();
}

bool CSoundManager::LoadSettingsFile()
{
    IFileDataManager* files = GetResourceManager()->GetFileDataManager();
    std::vector<uint8_t> image;
    if (!files || !ReadWholeDataFile(*files, kSoundSetFileBase + 1, image))
        return false;
    return m_Settings.Load(image.data(), image.size()) != 0;
}

// Needs the objects made by Start and does nothing without them. The bank records must be loaded
// before LoadBankSet, because LoadBank finds the files and the table place of a bank through them.
void CSoundManager::LoadTables()
{
    if (!m_pEffects || !m_pDevice || !m_pLock)
        return;
    IFileDataManager* files = GetResourceManager()->GetFileDataManager();
    if (!files)
        return;
    // The chain stops at the first table that fails, and then the banks, the settings and the area
    // music are not loaded either.
    if (!m_BankRecords.Load(*files) || !m_BankSets.LoadZbt(*files) || !m_VolumeGroups.LoadPcf(*files) ||
        !LoadMrtTable(*files))
        return;
    LoadBankSet(0);
    // Starts from an empty table, so that after a failed read no settings of an earlier load are
    // left and LookupSound finds no sounds.
    m_Settings = CSoundSetTable();
    if (LoadSettingsFile()) {
        CManagerLock lock(*this);
        for (uint32_t row = 0; row < kSoundBankRows; ++row) {
            SoundGroupValues values;
            if (m_Settings.GetMaps().GetGroups().Find(row, values)) {
                float volume;
                // The second value holds the bits of a float in an integer; copying the bytes
                // keeps them as they are, where a cast would convert the number.
                std::memcpy(&volume, &values[1], 4);
                const SND_ROW_PARAMS params = {values[0], values[2], volume};
                m_pEffects->SetRowParams(row, params, 7);
            }
        }
    }
    m_Music.LoadAreaTable();
    CManagerLock lock(*this);
    SND_LISTENER listener = {};
    // The engine's listener stays at the origin for good. Sounds are handed over as offsets from
    // the real listener by PlaceFromListener, and Update later changes only the front direction.
    // Moving this listener as well would count the camera's position twice.
    listener.vPosition = {0, 0, 0, 1};
    listener.vFront = {1, 0, 0, 0};
    listener.vTop = {0, 1, 0, 0};
    listener.fDistanceFactor = 0.01f;
    listener.fRolloffFactor = 1.0f;
    listener.fDopplerFactor = 1.0f;
    m_pSystem->SetListener(&listener, SND_LISTENER_ALL);
    m_pEffects->SetMasterVolume(1.0f, 0);
}

// Puts a bank into the effect manager at the row and column its record names, and a second time
// into the remap row when the bank is in kSoundRemapBanks. Answers 1 on success and -1 otherwise;
// a header or data index of 0 means that the bank has no files.
int CSoundManager::LoadBank(uint32_t bank)
{
    const S_SBRT_RECORD* record = m_BankRecords.GetRecord(bank);
    if (!m_pLock || !m_pEffects || !record || record->nHeaderIndex == 0 || record->nDataIndex == 0)
        return -1;
    CResourceManager* resources = GetResourceManager();
    CResourceRef header, data;
    // The remainder keeps the low 16 bits of the index, so the resource id stays within 65536 ids
    // of the base.
    resources->Acquire(kResourceTypeSoundHeader, kSoundSetFileBase + (record->nHeaderIndex % 65536u), header, 0);
    resources->Acquire(kResourceTypeSoundData, kSoundSetFileBase + (record->nDataIndex % 65536u), data, 0);
    auto* headerObject = header.As<qel2::CSoundBankHeaderData>();
    auto* dataObject = data.As<qel2::CSoundBankData>();
    bool ok = false;
    {
        CManagerLock lock(*this);
        ok = headerObject && dataObject && m_pEffects->SetBank(record->nRow, record->nColumn, headerObject, dataObject);
        for (int i = 0; ok && i < kRemapCount; ++i) {
            // Bank 0 is skipped: the remap list's unused entries from 12 on hold 0, and bank 0 would
            // take entry 12.
            if (kSoundRemapBanks[i] == bank && bank != 0) {
                // Row and column are packed into one key, which Play3DSound compares: row 2,
                // column 5 gives 0x00020005. The key names the bank's normal place, while the
                // index i is its column in the remap row.
                m_anRemap[i] = (record->nRow << 16) | (record->nColumn & 0xFFFF);
                m_pEffects->SetBank(kRemapRow, static_cast<uint32_t>(i), headerObject, dataObject);
                break;
            }
        }
    }
    // The bank table holds its own references.
    header.Release();
    data.Release();
    return ok ? 1 : -1;
}

void CSoundManager::ClearAllBanks()
{
    if (m_pEffects) {
        CManagerLock lock(*this);
        m_pEffects->ClearAllBanks();
    }
    // The keys must go together with the banks, or Play3DSound would send a sound to a remap
    // column that no longer holds its bank.
    for (uint32_t& r : m_anRemap)
        r = 0;
}

// Replaces the loaded banks by bank 1 and the area's own set. Bank 1 is loaded before the area is
// looked up, so it is there even when the answer is false. A single bank that fails to load does
// not stop the others.
bool CSoundManager::LoadBankSet(uint32_t area)
{
    ClearAllBanks();
    LoadBank(1);
    CIndexedTableFile::S_ENTRY entry;
    if (!m_BankSets.FindEntry(area, entry))
        return false;
    for (uint32_t i = 0; i < entry.nCount; ++i)
        LoadBank(entry.Value(i));
    return true;
}

bool CSoundManager::EnterArea(uint32_t area)
{
    CManagerLock lock(*this);
    // The music is chosen before the test for effects, so the area's music changes even when there
    // is no effect manager.
    m_Music.SelectArea(area);
    if (!m_pEffects)
        return false;
    return LoadBankSet(area);
}

// Goes from the sound id to its settings, and from the bank named there to the row and column the
// bank was loaded at. Row and column are set only when the answer is true; the settings may
// already be filled when the bank turns out to have no record.
bool CSoundManager::LookupSound(uint32_t soundId, S_SOUND_SETTINGS& settings, uint32_t& row, uint32_t& column) const
{
    SoundRecordData data;
    if (!m_Settings.GetMaps().FindRecord(soundId, data))
        return false;
    std::memcpy(&settings, data.data(), sizeof(settings));
    // Only the low byte is the sound's index within its bank, which is also the width of the play
    // parameter: 0x0103 plays sound 3.
    settings.nSound &= 0xFF;
    const S_SBRT_RECORD* record = m_BankRecords.GetRecord(settings.nBank);
    if (!record)
        return false;
    row = record->nRow;
    column = record->nColumn;
    return true;
}

// Frees the handle but not its voice, so the voice must be released first. `timed` must name the
// set the handle was put in; with the wrong one the other set would keep a pointer to freed
// memory.
void CSoundManager::DeleteHandle(S_SOUND_PLAY* handle, int timed)
{
    (timed ? m_Timed : m_Untimed).erase(handle);
    delete handle;
}

// Plays a sound without a position. The handle stays owned by the manager and is deleted by Update
// once the voice has ended, so a caller that keeps the pointer must pass it through FindVoice
// before using it.
S_SOUND_PLAY* CSoundManager::PlaySound(uint32_t soundId, float pan, int timed, float life)
{
    if (m_bOff || !m_pLock || !m_pEffects || soundId == 0)
        return nullptr;
    S_SOUND_SETTINGS settings;
    uint32_t row, column;
    if (!LookupSound(soundId, settings, row, column) || static_cast<int32_t>(column) < 0)
        return nullptr;
    // Picks a random pitch between the two limits: from -0.2 to 0.2, a random value of 0.75 gives
    // 0.1.
    const float pitch = settings.fLowPitch + RandomUnit() * (settings.fHighPitch - settings.fLowPitch);
    const SND_PLAY_PARAMS params = {static_cast<uint8_t>(row), static_cast<uint8_t>(column),
                                    static_cast<uint8_t>(settings.nSound), 60, 1.0f, pitch, pan};
    auto* handle = new (std::nothrow) S_SOUND_PLAY{};
    if (!handle)
        return nullptr;
    {
        CManagerLock lock(*this);
        m_pEffects->Play(params, &handle->nVoice);
        handle->fLife = life;
    }
    (timed ? m_Timed : m_Untimed).insert(handle);
    handle->nRow = row;
    handle->nColumn = column;
    handle->nMinDistance = settings.nMinDistance;
    handle->nMaxDistance = settings.nMaxDistance;
    handle->bPersistent = settings.bPersistent;
    return handle;
}

// "No camera chosen" counts as valid although there is no eye to hear from, so a caller that needs
// a real position must test the index for kNoCameraChosen as well.
bool CSoundManager::HasValidCamera(int& index) const
{
    index = GetSoundWorld().GetCameraIndex();
    if (index == kNoCameraChosen)
        return true;
    S_VECTOR4 eye, target;
    return index >= 0 && index < kNoCameraChosen && GetSoundWorld().GetCamera(index, eye, target);
}

// The listener stands 100 units from the eye towards the target, not at the eye itself. With the
// eye at the origin and the target at (0, 0, 500), the scale is 100 / 500 = 0.2 and the listener
// is at (0, 0, 100). Without a usable camera it is the origin.
S_VECTOR4 CSoundManager::GetListenerPosition() const
{
    ISoundWorld& world = GetSoundWorld();
    const int index = world.GetCameraIndex();
    S_VECTOR4 eye, target;
    if (index < 0 || index >= kNoCameraChosen || !world.GetCamera(index, eye, target))
        return {0.0f, 0.0f, 0.0f, 1.0f};
    const float dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length == 0.0f)
        return eye;
    const float s = 100.0f / length;
    return {eye.x + dx * s, eye.y + dy * s, eye.z + dz * s, 1.0f};
}

// Gives the source as an offset from the listener: the direction is kept, and the length becomes
// the root of the distance law. A source within the near limit therefore lands on the listener,
// and one beyond the far limit keeps its true offset. `law` receives the squared length, ready to
// compare with squared ranges.
S_VECTOR4 CSoundManager::PlaceFromListener(const S_VECTOR4& listener, const S_VECTOR4& source, float* law) const
{
    S_VECTOR4 d = {source.x - listener.x, source.y - listener.y, source.z - listener.z, 0.0f};
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    const float l = SoundDistanceLaw(d2);
    if (law)
        *law = l;
    const float distance = std::sqrt(l);
    constexpr float kSmall = 0.0011920929f;
    const bool tiny = std::fabs(d.x) < kSmall && std::fabs(d.y) < kSmall && std::fabs(d.z) < kSmall;
    // An offset of almost nothing has no usable direction, and dividing by its length could divide
    // by zero.
    if (!tiny) {
        const float inv = 1.0f / std::sqrt(d2);
        d.x *= inv;
        d.y *= inv;
        d.z *= inv;
    }
    return {d.x * distance, d.y * distance, d.z * distance, source.w};
}

// Changes the caller's placement: the world position is replaced by the offset from the listener,
// and in range mode 0 the minimum distance by the one from the settings. A placement must
// therefore be filled again before a second call. Null can also mean that a persistent sound is
// out of range, which Update uses to try again later.
S_SOUND_PLAY* CSoundManager::Play3DSound(uint32_t soundId, S_SOUND_PLACEMENT& placement, int remap, int timed,
                                         float life, int rangeMode)
{
    if (m_bOff || !m_pLock || !m_pEffects || soundId == 0)
        return nullptr;
    S_SOUND_SETTINGS settings;
    uint32_t row, column;
    if (!LookupSound(soundId, settings, row, column))
        return nullptr;
    int remapped = -1;
    if (remap) {
        const uint32_t key = (row << 16) | (column % 65536u);
        // Empty slots hold 0, the key of a row-0/column-0 sound: such a sound would be found at
        // every empty slot, so they are skipped.
        for (int i = 0; i < kRemapCount; ++i)
            if (m_anRemap[i] != 0 && m_anRemap[i] == key) {
                remapped = i;
                break;
            }
        // A sound found in the remap row is played from its second copy there, without position,
        // pan or pitch change.
        if (remapped >= 0) {
            row = kRemapRow;
            column = static_cast<uint32_t>(remapped);
        }
    }
    const S_VECTOR4 listener = GetListenerPosition();
    float law = 0.0f;
    placement.vPosition = PlaceFromListener(listener, placement.vPosition, &law);
    const float distance = std::sqrt(law);
    bool outOfRange;
    // Mode 0 takes the range from the sound's settings, other modes take it from the placement.
    // Both compare the distance after the distance law, so a source within the near limit counts
    // as distance 0.
    if (rangeMode == 0) {
        placement.fMinDistance = static_cast<float>(settings.nMinDistance);
        outOfRange = distance >= static_cast<float>(settings.nMaxDistance);
    } else {
        outOfRange = distance > placement.fMaxDistance;
    }
    // Only persistent sounds are held back here. Others are started even out of range.
    if (outOfRange && settings.bPersistent)
        return nullptr;
    if (static_cast<int32_t>(column) < 0)
        return nullptr;
    // Varies the pitch between -0.05 and 0.05, so that repeats do not sound alike; a random value
    // of 0.5 leaves it unchanged.
    const float pitch = remapped >= 0 ? 0.0f : RandomUnit() * 0.1f - 0.05f;
    auto* handle = new (std::nothrow) S_SOUND_PLAY{};
    if (!handle)
        return nullptr;
    {
        CManagerLock lock(*this);
        if (remapped >= 0) {
            const SND_PLAY_PARAMS params = {static_cast<uint8_t>(kRemapRow), static_cast<uint8_t>(remapped),
                                            static_cast<uint8_t>(settings.nSound), 60, 1.0f, 0.0f, 0.0f};
            m_pEffects->Play(params, &handle->nVoice);
        } else {
            SND_PLAY3D_PARAMS params = {};
            params.nRow = static_cast<uint8_t>(row);
            params.nColumn = static_cast<uint8_t>(column);
            params.nSound = static_cast<uint8_t>(settings.nSound);
            params.nTag = 60;
            params.fVolume = 1.0f;
            params.fPitch = pitch;
            params.vPosition = {placement.vPosition.x, placement.vPosition.y, placement.vPosition.z,
                                placement.vPosition.w};
            params.vVelocity = {placement.vVelocity.x, placement.vVelocity.y, placement.vVelocity.z,
                                placement.vVelocity.w};
            params.fMinDistance = placement.fMinDistance;
            params.fMaxDistance = placement.fMaxDistance;
            m_pEffects->Play3D(params, &handle->nVoice);
        }
        handle->fLife = life;
    }
    (timed ? m_Timed : m_Untimed).insert(handle);
    handle->nRow = row;
    handle->nColumn = column;
    if (rangeMode == 0) {
        // The ranges are kept squared because Update compares them with the squared law: 2000 is
        // stored as 4000000.
        handle->nMinDistance = SquareClamped(settings.nMinDistance);
        handle->nMaxDistance = SquareClamped(settings.nMaxDistance);
    } else {
        handle->nMinDistance = SquareClampedFloat(placement.fMinDistance);
        handle->nMaxDistance = SquareClampedFloat(placement.fMaxDistance);
    }
    handle->bPersistent = settings.bPersistent;
    return handle;
}

S_SOUND_PLAY* CSoundManager::PlaySoundAt(uint32_t soundId, const S_VECTOR4& position, int timed, float life)
{
    // Range mode 0 replaces the 100 by the minimum from the settings; the very large maximum is
    // passed on to the engine as it is.
    S_SOUND_PLACEMENT placement = {position, {0, 0, 0, 0}, 100.0f, 1e9f};
    return Play3DSound(soundId, placement, 0, timed, life, 0);
}

S_SOUND_PLAY* CSoundManager::PlaySoundAtListener(uint32_t soundId, int timed, float life)
{
    return PlaySoundAt(soundId, GetListenerPosition(), timed, life);
}

// Looks only for the pointer in the set and never reads through it, so a pointer to a deleted
// handle may be passed in. It cannot tell a deleted handle from a new one at the same address,
// which is why Update calls ForgetHeldHandle.
S_SOUND_PLAY* CSoundManager::FindVoice(S_SOUND_PLAY* handle, int timed) const
{
    const auto& map = timed ? m_Timed : m_Untimed;
    return handle && map.count(handle) ? handle : nullptr;
}

bool CSoundManager::StopVoice(S_SOUND_PLAY* handle)
{
    if (!handle || !m_pEffects)
        return false;
    CManagerLock lock(*this);
    return m_pEffects->GetPlayer()->Stop(handle->nVoice, kSndStopFade, 100) == SND_OK;
}

// Takes the voice number and leaves the handle object alone; DeleteHandle must follow where the
// handle is to go. The result of the stop is ignored, as the voice may have ended by itself.
void CSoundManager::ReleaseVoice(uint32_t voice)
{
    if (!m_pEffects)
        return;
    CManagerLock lock(*this);
    m_pEffects->GetPlayer()->Stop(voice, kSndStopFade, 100);
    m_pEffects->GetPlayer()->ReleaseHandle(voice);
}

// A handle that is null or no longer in the set is ignored. Pointers held in actor entries or
// ambient slots are not cleared here, so the caller must reset or erase them. Since those
// containers are not touched, callers may loop over them meanwhile.
void CSoundManager::StopHandle(S_SOUND_PLAY* handle, int timed)
{
    if (!FindVoice(handle, timed))
        return;
    ReleaseVoice(handle->nVoice);
    DeleteHandle(handle, timed);
}

bool CSoundManager::SetVolumeLocked(S_SOUND_PLAY* handle, float volume)
{
    if (!m_pEffects || !m_pLock || !handle)
        return false;
    CManagerLock lock(*this);
    return m_pEffects->GetPlayer()->SetVolume(handle->nVoice, volume) == SND_OK;
}

// Expects an offset from the listener as PlaceFromListener gives it, not a world position, and
// takes the lock itself.
bool CSoundManager::SetPositionLocked(S_SOUND_PLAY* handle, const S_VECTOR4& p)
{
    if (!m_pEffects || !m_pLock || !handle)
        return false;
    CManagerLock lock(*this);
    return m_pEffects->GetPlayer()->SetPosition(handle->nVoice, p.x, p.y, p.z) == SND_OK;
}

bool CSoundManager::GetStatusLocked(S_SOUND_PLAY* handle, uint32_t& status)
{
    status = 0;
    if (!m_pEffects || !m_pLock || !handle)
        return false;
    CManagerLock lock(*this);
    return m_pEffects->GetPlayer()->GetStatus(handle->nVoice, &status) == SND_OK;
}

bool CSoundManager::SetVoicePosition(S_SOUND_PLAY* handle, int timed, const S_VECTOR4& position)
{
    if (!FindVoice(handle, timed))
        return false;
    return SetPositionLocked(handle, PlaceFromListener(GetListenerPosition(), position));
}

void CSoundManager::ForgetHeldHandle(const S_SOUND_PLAY* handle)
{
    // A later handle may come at the same address; a holder that kept this one would take that
    // sound for its own. An actor entry whose sound is gone is removed (an actor left without
    // entries goes with the actor pass); an ambient slot stays taken without a handle until its
    // sound is asked for again or another sound replaces it.
    for (auto& actor : m_ActorSounds)
        for (auto it = actor.second.begin(); it != actor.second.end();)
            it = it->second.pPlay == handle ? actor.second.erase(it) : std::next(it);
    for (S_AMBIENT_SOUND_SLOT& slot : m_aAmbient)
        if (slot.pPlay == handle)
            slot.pPlay = nullptr;
}

void CSoundManager::ClearAmbientSlot(S_AMBIENT_SOUND_SLOT& slot)
{
    // Ambient sounds are always started untimed, hence the 0.
    if (slot.pPlay)
        StopHandle(slot.pPlay, 0);
    slot = {0, 0, FLT_MAX, nullptr, {0, 0, 0, 0}};
}

// Keeps the nearest ambient sounds in a fixed number of slots. Callers repeat the request to keep
// a sound alive. The answer is 0 without a chosen camera or out of range; 1 only says that the
// request was dealt with, as it also comes back when sound is off, when nearer sounds hold the
// slots or when the sound did not start.
int CSoundManager::PlayAmbientSound(uint32_t soundId, uint32_t key, const S_VECTOR4& position,
                                    const S_AMBIENT_SOURCE& source, float life)
{
    if (m_bOff)
        return 1;
    int cameraIndex;
    if (!HasValidCamera(cameraIndex) || cameraIndex == kNoCameraChosen)
        return 0;
    int farthest = 0;
    for (int i = 0; i < kAmbientSlotCount; ++i) {
        S_AMBIENT_SOUND_SLOT& slot = m_aAmbient[i];
        if (slot.fDistance2 != FLT_MAX && slot.nSoundId == soundId && slot.nKey == key) {
            if (FindVoice(slot.pPlay, 0)) {
                // A repeated request for a playing sound only renews its life, which Update counts
                // down, so the sound goes on without a restart.
                slot.pPlay->fLife = life;
                return 1;
            }
            slot.pPlay = nullptr;
            ClearAmbientSlot(slot);
        }
        // The search for the farthest slot shares the loop with the search for the sound. A slot
        // just cleared above counts as free here and can be reused at once.
        if (slot.fDistance2 > m_aAmbient[farthest].fDistance2)
            farthest = i;
    }
    const S_VECTOR4 listener = GetListenerPosition();
    const float dx = position.x - listener.x, dy = position.y - listener.y, dz = position.z - listener.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (d2 > static_cast<float>(SquareClamped(source.nMaxDistance)))
        return 0;
    S_AMBIENT_SOUND_SLOT& slot = m_aAmbient[farthest];
    // A new sound must be nearer than the farthest one held. If that one is at a squared distance
    // of 2500, a sound at 3600 is turned away and one at 900 takes its place.
    if (!(d2 < slot.fDistance2))
        return 1;
    ClearAmbientSlot(slot);
    slot.fDistance2 = d2;
    slot.vPosition = position;
    slot.nSoundId = soundId;
    slot.nKey = key;
    S_SOUND_PLACEMENT placement = {position, {0, 0, 0, 0}, static_cast<float>(source.nMinDistance),
                                   static_cast<float>(source.nMaxDistance)};
    // Range mode 1 applies the source's own distances instead of those in the sound's settings.
    // The first life is 30 seconds, whatever the caller asked for; only repeated requests use
    // `life`.
    slot.pPlay = Play3DSound(soundId, placement, 0, 0, 30.0f, 1);
    if (FindVoice(slot.pPlay, 0)) {
        SetVolumeLocked(slot.pPlay, source.fVolume);
    } else {
        slot.pPlay = nullptr;
        ClearAmbientSlot(slot);
    }
    return 1;
}

int CSoundManager::StopAmbientSound(uint32_t soundId, uint32_t key)
{
    for (S_AMBIENT_SOUND_SLOT& slot : m_aAmbient)
        if (slot.fDistance2 != FLT_MAX && slot.nSoundId == soundId && slot.nKey == key) {
            ClearAmbientSlot(slot);
            return 1;
        }
    return 0;
}

// Starts a sound that follows an actor, with one entry for each actor and sound id: asking again
// stops the running one and starts anew. An unknown actor gives 1 without a sound.
int CSoundManager::PlayActorSound(uint32_t soundId, uint32_t actorId)
{
    if (m_bOff)
        return 1;
    ISoundWorld& world = GetSoundWorld();
    const uint32_t replay = world.GetReplayPlayerId();
    const uint32_t own = world.GetOwnPlayerId();
    // While a replay has a player id, that player's sounds are filed under the own player's id,
    // and so get the own player's limit and remapped banks.
    const uint32_t id = (replay != 0 && actorId == replay) ? own : actorId;
    S_VECTOR4 position;
    if (!world.FindActorPosition(id, position))
        return 1;
    int cameraIndex;
    if (!HasValidCamera(cameraIndex) || cameraIndex == kNoCameraChosen)
        return 0;
    const bool isOwn = id == own;
    auto& entries = m_ActorSounds[id];
    // The limit is tested before the search for the same sound, so an actor at its limit cannot
    // restart a sound either. `entries` must not be used after the pruning, which may erase the
    // actor.
    if (entries.size() >= (isOwn ? kOwnActorSoundLimit : kOtherActorSoundLimit)) {
        PruneActorSounds();
        return 0;
    }
    const auto it = entries.find(soundId);
    if (it != entries.end() && it->second.pPlay)
        StopHandle(it->second.pPlay, 0);
    S_SOUND_PLACEMENT placement = {position, {0, 0, 0, 0}, 100.0f, 1e9f};
    S_SOUND_PLAY* handle = Play3DSound(soundId, placement, isOwn ? 1 : 0, 0, 30.0f, 0);
    S_SOUND_SETTINGS settings;
    uint32_t row, column;
    const uint32_t persistent = LookupSound(soundId, settings, row, column) ? settings.bPersistent : 0;
    // The entry is stored even when the handle is null. A persistent sound that was out of range
    // waits in it until Update can start it; for others the next Update removes the entry.
    m_ActorSounds[id][soundId] = {handle, 30.0f, persistent};
    return handle != nullptr ? 1 : 0;
}

int CSoundManager::PlayActorMotionSound(uint32_t motion, uint32_t actorId)
{
    int32_t sound = 0, delay = 0;
    if (!GetSoundWorld().GetMotionSound(actorId, motion, sound, delay) || sound <= 0)
        return 0;
    if (delay <= 0)
        return PlayActorSound(static_cast<uint32_t>(sound), actorId);
    S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, 63, static_cast<uint32_t>(sound), actorId);
    // The delay is counted in sixtieths: 90 becomes 1.5. The message carries the sound and the
    // actor id, so the position is looked up when the sound starts and not now.
    g_DelayedMessageTask.Add(msg, delay / 60.0f);
    return 1;
}

int CSoundManager::StopActorMotionSound(uint32_t motion, uint32_t actorId)
{
    StopActorSound(motion, actorId);
    return 1;
}

void CSoundManager::StopActorSound(uint32_t soundId, uint32_t actorId)
{
    const auto actor = m_ActorSounds.find(actorId);
    if (actor == m_ActorSounds.end())
        return;
    // Removing the entry also cancels a persistent sound that has no handle and is waiting to come
    // back into range.
    const auto it = actor->second.find(soundId);
    if (it != actor->second.end()) {
        if (it->second.pPlay)
            StopHandle(it->second.pPlay, 0);
        actor->second.erase(it);
    }
    if (actor->second.empty())
        m_ActorSounds.erase(actor);
}

void CSoundManager::PruneActorSounds()
{
    for (auto actor = m_ActorSounds.begin(); actor != m_ActorSounds.end();) {
        for (auto it = actor->second.begin(); it != actor->second.end();)
            it = it->second.fLife <= 0.0f ? actor->second.erase(it) : std::next(it);
        actor = actor->second.empty() ? m_ActorSounds.erase(actor) : std::next(actor);
    }
}

void CSoundManager::StopActorSounds(uint32_t actorId)
{
    const auto actor = m_ActorSounds.find(actorId);
    if (actor == m_ActorSounds.end())
        return;
    for (auto& entry : actor->second)
        if (entry.second.pPlay)
            StopHandle(entry.second.pPlay, 0);
    m_ActorSounds.erase(actor);
}

void CSoundManager::StopAllActorSounds()
{
    for (auto& actor : m_ActorSounds)
        for (auto& entry : actor.second)
            if (entry.second.pPlay)
                StopHandle(entry.second.pPlay, 0);
    m_ActorSounds.clear();
}

// Sets the volume of each row in the group to the group volume times the row's volume from the
// settings: 0.5 times 0.8 gives 0.4. It starts from the table value and not from the current
// volume, so repeated calls do not add up.
void CSoundManager::SetGroupVolume(int group, float volume)
{
    if (!m_pEffects || !m_pLock)
        return;
    volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    CIndexedTableFile::S_ENTRY entry;
    if (!m_VolumeGroups.FindEntry(static_cast<uint32_t>(group), entry))
        return;
    CManagerLock lock(*this);
    // Counts an unsigned index down: the test comes before the decrement, so the last pass has
    // index 0 and an empty group makes no pass.
    for (uint32_t i = entry.nCount; i-- > 0;) {
        const uint32_t row = entry.Value(i) & 0xFF;
        // A row without settings counts as full volume.
        float rowVolume = 1.0f;
        SoundGroupValues values;
        if (m_Settings.GetMaps().GetGroups().Find(row, values))
            std::memcpy(&rowVolume, &values[1], 4);
        SND_ROW_PARAMS params = {0, 0, volume * rowVolume};
        m_pEffects->SetRowParams(row, params, SND_ROW_VOLUME);
    }
}

void CSoundManager::ApplyGroupVolumeOption(int group, int mute)
{
    if (group < 1 || group > 6)
        return;
    const uint8_t* options = g_UserOptions.OptionBytes;
    const bool on = options[kOptionGroupEnable + group - 1] != 0;
    // The option is a percentage, so 80 becomes 0.8. Groups count from 1 while the option bytes
    // start at the first group, hence the - 1.
    SetGroupVolume(group, mute || !on ? 0.0f : options[kOptionGroupVolume + group - 1] * 0.01f);
}

void CSoundManager::SetMusicMode(int mode, int restart)
{
    CManagerLock lock(*this);
    m_Music.SetMode(mode, restart);
}

// Muting leaves the user's options as they are, so a later call with 0 brings the chosen volumes
// and music mode back.
void CSoundManager::ApplyVolumeOptions(int mute)
{
    if (mute) {
        SetMusicMode(0, 0);
        for (int g = 1; g <= 6; ++g)
            SetGroupVolume(g, 0.0f);
        return;
    }
    SetMusicMode(g_UserOptions.OptionBytes[kOptionMusicMode], 0);
    for (int g = 1; g <= 6; ++g)
        ApplyGroupVolumeOption(g, 0);
}

// Like the music calls below, does nothing until Start has made the lock.
void CSoundManager::PlayJingle(uint32_t music)
{
    if (!m_pLock)
        return;
    CManagerLock lock(*this);
    m_Music.PlayJingle(music);
}

void CSoundManager::PlayEventMusic()
{
    if (!m_pLock)
        return;
    CManagerLock lock(*this);
    m_Music.PlayEventMusic();
}

void CSoundManager::StopEventMusic()
{
    if (!m_pLock)
        return;
    CManagerLock lock(*this);
    m_Music.StopEventMusic();
}

void CSoundManager::PlaySlot3Music(uint32_t music)
{
    if (!m_pLock)
        return;
    CManagerLock lock(*this);
    m_Music.PlaySlot3Music(music);
}

void CSoundManager::StopSlot3Music()
{
    if (!m_pLock)
        return;
    CManagerLock lock(*this);
    m_Music.StopSlot3Music();
}

void CSoundManager::SelectTimeOfDayMusic(bool first)
{
    if (!m_pLock)
        return;
    CManagerLock lock(*this);
    m_Music.SelectTimeOfDayMusic(first);
}

void CSoundManager::EnterWorldMusic()
{
    if (!m_pLock)
        return;
    CManagerLock lock(*this);
    m_Music.PlaySlot4Music();
}

void CSoundManager::SetDaytime(int32_t flag)
{
    if (!m_pLock)
        return;
    CManagerLock lock(*this);
    m_Music.SelectTimeOfDayMusic(flag != 0);
}

void CSoundManager::Update(float frames)
{
    // Frames are sixtieths of a second, so 2 frames give about 0.033 seconds; the lives below are
    // counted in seconds.
    const float dt = frames / 60.0f;
    {
        CManagerLock lock(*this);
        // The music goes on before the tests below, so its fades advance even with effects off or
        // without a valid camera.
        m_Music.Update(dt);
    }
    if (m_bOff || !m_pEffects)
        return;
    int cameraIndex;
    if (!HasValidCamera(cameraIndex))
        return;
    ISoundWorld& world = GetSoundWorld();
    if (cameraIndex != kNoCameraChosen) {
        S_VECTOR4 eye, target;
        world.GetCamera(cameraIndex, eye, target);
        const float dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        // With the eye on the target there is no direction: the previous front stays.
        if (length > 0.0f) {
            SND_LISTENER listener = {};
            listener.vFront = {dx / length, dy / length, dz / length, 0.0f};
            CManagerLock lock(*this);
            m_pSystem->SetListener(&listener, SND_LISTENER_FRONT);
        }
    }
    // A voice whose status cannot be read counts as ended, so its handle is cleaned up and does
    // not stay for good. The handle must still exist, as it is read here.
    auto playing = [this](S_SOUND_PLAY* h) {
        uint32_t status = 0;
        return GetStatusLocked(h, status) && status != 0;
    };
    for (auto it = m_Timed.begin(); it != m_Timed.end();) {
        // The iterator moves on before the handle is deleted, because DeleteHandle erases that
        // element from this very set.
        S_SOUND_PLAY* h = *it++;
        if (!playing(h)) {
            ReleaseVoice(h->nVoice);
            DeleteHandle(h, 1);
            continue;
        }
        // Only timed handles lose life in this pass. For untimed ones it runs through the actor
        // entry or the ambient slot that holds them.
        h->fLife -= dt;
        if (h->fLife <= 0.0f) {
            StopVoice(h);
            ReleaseVoice(h->nVoice);
            DeleteHandle(h, 1);
        }
    }
    for (auto it = m_Untimed.begin(); it != m_Untimed.end();) {
        S_SOUND_PLAY* h = *it++;
        if (!playing(h)) {
            ReleaseVoice(h->nVoice);
            // Must come before the deletion, while the address still belongs to this sound. The
            // timed pass needs no such call, as actor entries and ambient slots hold untimed
            // handles.
            ForgetHeldHandle(h);
            DeleteHandle(h, 0);
        }
    }
    const S_VECTOR4 listener = GetListenerPosition();
    for (auto actor = m_ActorSounds.begin(); actor != m_ActorSounds.end();) {
        S_VECTOR4 position;
        // The actor is gone, so its sounds stop with it, persistent ones included.
        if (!world.FindActorPosition(actor->first, position)) {
            for (auto& entry : actor->second)
                if (entry.second.pPlay)
                    StopHandle(entry.second.pPlay, 0);
            actor = m_ActorSounds.erase(actor);
            continue;
        }
        auto& entries = actor->second;
        for (auto it = entries.begin(); it != entries.end();) {
            S_ACTOR_SOUND& e = it->second;
            // An entry's life also runs while its sound is out of range, so a persistent sound
            // stops trying once its 30 seconds are over.
            e.fLife -= dt;
            bool remove = false;
            if (e.fLife <= 0.0f) {
                if (e.pPlay)
                    StopHandle(e.pPlay, 0);
                remove = true;
            } else {
                if (!e.pPlay && e.bPersistent) {
                    // Out of range before: start again once it is back in range.
                    e.pPlay = PlaySoundAt(it->first, position, 0, 30.0f);
                    if (!e.pPlay) {
                        ++it;
                        continue;
                    }
                }
                if (!e.pPlay) {
                    remove = true;
                } else if (!FindVoice(e.pPlay, 0)) {
                    e.pPlay = nullptr;
                    remove = true;
                } else if (!playing(e.pPlay)) {
                    StopHandle(e.pPlay, 0);
                    e.pPlay = nullptr;
                    remove = true;
                } else {
                    float law = 0.0f;
                    const S_VECTOR4 placed = PlaceFromListener(listener, position, &law);
                    // Both sides are squared. Out of range, the voice is stopped in either case,
                    // but a persistent sound keeps its entry without a handle, so that the branch
                    // above can start it again.
                    if (law > static_cast<float>(e.pPlay->nMaxDistance)) {
                        StopHandle(e.pPlay, 0);
                        e.pPlay = nullptr;
                        remove = !e.bPersistent;
                    } else {
                        SetPositionLocked(e.pPlay, placed);
                    }
                }
            }
            it = remove ? entries.erase(it) : std::next(it);
        }
        actor = entries.empty() ? m_ActorSounds.erase(actor) : std::next(actor);
    }
    for (S_AMBIENT_SOUND_SLOT& slot : m_aAmbient) {
        if (!slot.pPlay || !FindVoice(slot.pPlay, 0))
            continue;
        slot.pPlay->fLife -= dt;
        if (!playing(slot.pPlay) || slot.pPlay->fLife <= 0.0f) {
            ClearAmbientSlot(slot);
            continue;
        }
        float law = 0.0f;
        const S_VECTOR4 placed = PlaceFromListener(listener, slot.vPosition, &law);
        // Keeps the slot's distance up to date as the camera moves, since PlayAmbientSound picks
        // the slot to replace by it. From here on it is the value after the distance law, so
        // sounds within the near limit have 0.
        slot.fDistance2 = law;
        if (law > static_cast<float>(slot.pPlay->nMaxDistance))
            ClearAmbientSlot(slot);
        else
            SetPositionLocked(slot.pPlay, placed);
    }
}

// Switching on brings back only the main music, faded in over two seconds; ambient sounds return
// when they are asked for again. The flag is set first, so that no new effect starts while the old
// ones are stopped. Handles outside actor entries and ambient slots stay allocated while sound is
// off, as Update returns early, and go with a later Update or StopAll.
void CSoundManager::Enable(int on)
{
    m_bOff = on ? 0 : 1;
    if (on) {
        CManagerLock lock(*this);
        m_Music.RestartMain(2000);
        return;
    }
    {
        CManagerLock lock(*this);
        if (m_pEffects)
            for (uint32_t row = 0; row < kSoundBankRows; ++row)
                m_pEffects->GetPlayer()->StopRow(row, 0, 0);
        m_Music.StopMain(0);
    }
    StopAllActorSounds();
    for (S_AMBIENT_SOUND_SLOT& slot : m_aAmbient)
        ClearAmbientSlot(slot);
}

void CSoundManager::ReleasePositionedSounds()
{
    for (S_AMBIENT_SOUND_SLOT& slot : m_aAmbient)
        ClearAmbientSlot(slot);
}

// Empties the actor entries and ambient slots first, so that none of them is left pointing at a
// handle deleted below.
void CSoundManager::StopAll()
{
    StopAllActorSounds();
    for (S_AMBIENT_SOUND_SLOT& slot : m_aAmbient)
        ClearAmbientSlot(slot);
    for (int timed = 0; timed < 2; ++timed) {
        auto& map = timed ? m_Timed : m_Untimed;
        for (S_SOUND_PLAY* h : map) {
            // The handle is deleted directly and the set cleared after the loop; DeleteHandle
            // would erase the element the loop stands on.
            ReleaseVoice(h->nVoice);
            delete h;
        }
        map.clear();
    }
    CManagerLock lock(*this);
    if (m_pEffects)
        for (uint32_t row = 0; row < kSoundBankRows; ++row)
            m_pEffects->GetPlayer()->StopRow(row, 0, 0);
    m_Music.StopAll(1000);
}

void CSoundManager::Stop()
{
    StopAll();
    {
        CManagerLock lock(*this);
        // StopAll has only begun a fade of the music; the release cuts it off and stops both
        // streams at once.
        m_Music.Release();
        ClearAllBanks();
    }
    // The thread may be waiting for the lock to run a service step: it ends outside the lock.
    EndThread();
}

// Call it after Stop: the sound thread uses the lock and the device and must have ended. With the
// lock gone, the methods that test for it do nothing.
void CSoundManager::Shutdown()
{
    ClearMrtTable();
    if (m_pLock) {
        m_pLock->ReleaseLocked();
        m_pLock = nullptr;
    }
    qel2::ReleaseRef(m_pEffects);
    qel2::ReleaseRef(m_pDevice);
    // The system goes after the effect manager and the device built on it, and before the memory
    // it lives in.
    if (m_pSystem)
        CSndSystem::Destroy(m_pSystem);
    m_pSystem = nullptr;
    std::free(m_pSystemBlock);
    m_pSystemBlock = nullptr;
    // Takes back the off state that a failed start or Enable(0) left, so a new Start does not
    // begin silenced.
    m_bOff = 0;
}
