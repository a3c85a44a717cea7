#pragma once
// Records, result codes and limits shared by the sound library's entry points.
#include <cstdint>

// Result codes of every sound-library entry point; DirectSound failures inside an internal
// operation travel as their HRESULT.
enum ESndResult : int {
    SND_OK = 0,
    SND_ERR_NO_DEVICE = -1,
    SND_ERR_TAKEN = -2,
    SND_ERR_NO_SOURCE = -3,
    SND_ERR_DEVICE = -4,
    SND_ERR_ARGUMENT = -5,
    SND_ERR_HANDLE = -6,
    SND_ERR_NO_VOICE = -7,
    SND_ERR_ALREADY_OPEN = -8,
    SND_ERR_OPEN = -9,
    SND_ERR_READ = -10,
};

// Fade and delay times above this many milliseconds are refused.
constexpr uint32_t kSndMaxFadeMs = 30000;

struct SND_VECTOR {
    float x, y, z, w;
};

struct SND_SYSTEM_DESC {
    uint32_t nFlags;        // 0x100: accept a device whose driver is emulated
    void* hWindow;          // HWND for the cooperative level
    const void* pDeviceGuid; // GUID*, null: the default device
    uint32_t nCoopLevel;
    uint32_t nSampleRate;
    uint16_t nChannels;
    uint16_t nBitsPerSample;
    uint32_t nOptions;      // bit 0 2-D software mixing, bit 1 3-D software mixing
    uint32_t n3DAlgorithm;  // 0..3
};
constexpr uint32_t kSndAcceptEmulatedDriver = 0x100;

struct SND_LISTENER {
    SND_VECTOR vPosition;
    SND_VECTOR vVelocity;
    SND_VECTOR vFront;
    SND_VECTOR vTop;
    float fDistanceFactor;
    float fRolloffFactor;
    float fDopplerFactor;
};

// SND_LISTENER field bits of CSndSystem::SetListener.
enum : uint32_t {
    SND_LISTENER_POSITION = 0x01,
    SND_LISTENER_VELOCITY = 0x02,
    SND_LISTENER_FRONT = 0x04,
    SND_LISTENER_TOP = 0x08,
    SND_LISTENER_DISTANCE = 0x10,
    SND_LISTENER_ROLLOFF = 0x20,
    SND_LISTENER_DOPPLER = 0x40,
    SND_LISTENER_ALL = 0x7F,
};

struct SND_EFFECT_PLAYER_DESC {
    uint32_t nFlags;
    uint32_t nBankRows;     // 1..64
    uint32_t nBanksPerRow;  // 1..16
    uint32_t nSoundEntries; // buffer slots, 1..128
    uint32_t nVoices2D;
    uint32_t nVoices3D;
};

// One bank of a table cell: the "_HBW" payload and the "_DBW" payload with their byte counts,
// so that every offset the bank holds is checked against the bytes that are really there.
struct SND_BANK_PAIR {
    const void* pHeader;
    const void* pData;
    uint32_t nHeaderSize;
    uint32_t nDataSize;
};

struct SND_ROW_PARAMS {
    uint32_t nPriority;   // 0..100
    uint32_t nVoiceLimit; // 0: none
    float fVolume;        // 0..1
};
enum : uint32_t { SND_ROW_PRIORITY = 1, SND_ROW_LIMIT = 2, SND_ROW_VOLUME = 4 };

struct SND_PLAY_PARAMS {
    uint8_t nRow;
    uint8_t nColumn;
    uint8_t nSound;
    uint8_t nTag;
    float fVolume; // 0..1
    float fPitch;  // octaves
    float fPan;    // -1..1
};

struct SND_PLAY3D_PARAMS {
    uint8_t nRow;
    uint8_t nColumn;
    uint8_t nSound;
    uint8_t nTag;
    float fVolume;
    float fPitch;
    SND_VECTOR vPosition;
    SND_VECTOR vVelocity;
    float fMinDistance;
    float fMaxDistance;
};

struct SND_3D_PARAMS {
    SND_VECTOR vPosition;
    SND_VECTOR vVelocity;
    float fMinDistance;
    float fMaxDistance;
};
enum : uint32_t { SND_3D_POSITION = 1, SND_3D_VELOCITY = 2, SND_3D_MIN_DISTANCE = 4, SND_3D_MAX_DISTANCE = 8 };

// Stop mode bit: fade out over the stop time.
constexpr uint32_t kSndStopFade = 0x2;

// What a stream source tells about its stream (20 bytes).
#pragma pack(push, 1)
struct SND_STREAM_INFO {
    uint16_t nReserved;    // 0  always 0
    uint8_t nChannels;     // 2
    uint8_t nMarker;       // 3  always 255
    uint32_t nSampleRate;  // 4
    uint32_t nTotalFrames; // 8
    uint32_t nLoopStart;   // 12
    uint32_t nLastFrame;   // 16 total frames - 1
};
#pragma pack(pop)
static_assert(sizeof(SND_STREAM_INFO) == 20, "stream information is 20 bytes");
