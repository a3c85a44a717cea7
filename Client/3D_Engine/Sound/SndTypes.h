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

// How a stream player is built: the decode ring's memory and the stream buffer's block count.
struct SND_STREAM_PLAYER_DESC {
    uint32_t nFlags;       // not read
    uint32_t nRingSize;    // bytes of ring memory, 128 KB to 4 MB
    void* pRingMemory;     // the ring memory, owned by the caller
    uint32_t nBlockCount;  // blocks of the DirectSound stream buffer, 0 (8) or 5..20
    uint32_t anReserved[6];
};

// Start position units and the other play flags of SND_STREAM_PLAY_PARAMS.
enum : uint32_t {
    SND_STREAM_START_PAUSED = 0x10,
    SND_STREAM_HAS_VOLUME = 0x100,
    SND_STREAM_HAS_PITCH = 0x200,
    SND_STREAM_UNIT_MASK = 0xC000,
    SND_STREAM_UNIT_FRAMES = 0x0000,
    SND_STREAM_UNIT_MS = 0x4000,
    SND_STREAM_UNIT_FRACTION = 0x8000,
};

struct SND_STREAM_PLAY_PARAMS {
    uint32_t nFlags;
    float fVolume; // 0..1 with SND_STREAM_HAS_VOLUME
    float fPitch;  // -2..1 octaves with SND_STREAM_HAS_PITCH
    union {
        uint32_t nPosition; // frames or milliseconds
        float fPosition;    // fraction 0..1 of the length
    };
    int32_t nLoopCount;  // 0 once, -1 endless, n further passes of the loop region
    uint32_t nFadeInMs;  // at most 30000
};
static_assert(sizeof(SND_STREAM_PLAY_PARAMS) == 24, "stream play parameters are six words");

class CSndFileReader;

// Command bits of a stream player's pending command.
enum : uint32_t {
    SND_CMD_PLAY = 0x001,
    SND_CMD_STOP = 0x002,
    SND_CMD_PAUSE = 0x004,
    SND_CMD_RESUME = 0x008,
    SND_CMD_MASTER = 0x010,
    SND_CMD_VOLUME = 0x020,
    SND_CMD_PITCH = 0x040,
    SND_CMD_PAN = 0x080,
    SND_CMD_LOOP = 0x100,
};

// A stream player's pending command; the control thread executes a copy of it.
struct SND_STREAM_COMMAND {
    uint32_t nBits;             // 0 = nothing pending
    CSndFileReader* pReader;    // play: one use held
    uint32_t nOffset;           // play: where the stream header starts in the reader
    SND_STREAM_PLAY_PARAMS play; // play: flags, initial volume and pitch, position, loops, fade-in
    uint32_t nFadeOutMs;        // stop
    uint32_t nPauseFadeMs;      // pause (not used by the control)
    uint32_t nResumeFadeMs;     // resume (not used by the control)
    float fMasterVolume;        // master volume
    uint32_t nMasterMs;
    float fVolume;              // volume
    uint32_t nVolumeMs;
    float fPitch;               // pitch, octaves
    uint32_t nPitchMs;
    float fPan;                 // pan -1..1
    int32_t nLoopCount;         // loop count of the playing stream
};

// State bits of a stream control.
enum : uint32_t {
    SND_STREAM_PLAYING = 0x0001,
    SND_STREAM_PENDING = 0x0003, // forced on while a play waits to be taken up
    SND_STREAM_LOOPING = 0x0004,
    SND_STREAM_PAUSED = 0x0008,
    SND_STREAM_FADING_IN = 0x0100,
    SND_STREAM_FADING_OUT = 0x0200,
    SND_STREAM_VOLUME_FADE = 0x0400,
    SND_STREAM_PITCH_GLIDE = 0x0800,
    SND_STREAM_ERROR = 0x8000,
};

// What a stream control reports (48 bytes).
struct SND_STREAM_PLAY_INFO {
    uint32_t nState;         // 0  state bits | busy word
    float fMasterVolume;     // 4
    float fVolume;           // 8
    float fPitch;            // 12 octaves
    int32_t nLoopsLeft;      // 16
    float fRingFill;         // 20 0..1
    float fPosition;         // 24 0..1 of the stream length
    SND_STREAM_INFO stream;  // 28
};
static_assert(sizeof(SND_STREAM_PLAY_INFO) == 48, "stream play information is 48 bytes");

// How a track player is built.
struct SND_TRACK_PLAYER_DESC {
    uint32_t nFlags;      // not read
    uint32_t nTracks;     // 1..4
    uint32_t nRingSize;   // per track, 0 means 0x20000
    uint32_t nBlockCount; // per stream buffer, 0 means 8
};

// What a track player reports about one track (32 bytes).
struct SND_TRACK_INFO {
    uint32_t nStatus;       // 0
    float fVolume;          // 4
    float fPitch;           // 8
    SND_STREAM_INFO stream; // 12
};
static_assert(sizeof(SND_TRACK_INFO) == 32, "track information is 32 bytes");

// A track's play record: the stream's play record and, for plain tracks, the pan.
struct SND_TRACK_PLAY_PARAMS {
    SND_STREAM_PLAY_PARAMS stream; // only the start position unit of the flags is used
    float fPan;                    // -1..1
};

struct SND_TRACK_PLAY3D_PARAMS {
    SND_STREAM_PLAY_PARAMS stream;
    SND_3D_PARAMS params3D;
};
