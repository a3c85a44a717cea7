/*
 * Declares the track player and its two parallel arrays: m_aTracks holds what callers asked for,
 * m_aStreams the control and the command on its way to it. The same index links both. Callers
 * write track records, ServicePass1 moves them into commands, and ServicePass2 posts these, so the
 * passes must run in that order. m_Lock guards both arrays and the master fade.
 */
#pragma once
// Up to four streams side by side (tracks), each on its own stream control, addressed by a
// track id or by a mask of track numbers. A new play on a mask whose tracks all play takes
// over the one that started first. Driven by the two passes of the system's service step;
// built in caller memory (the object, then each track's ring memory).
#include "Client/3D_Engine/Sound/SndStreamControl.h"
#include "Client/3D_Engine/Sound/SndTypes.h"
#include "Client/3D_Engine/Sound/SndUnits.h"

#include <windows.h>

#include <cstdint>

class CSndFileReader;
class CSndSystem;

class CSndTrackPlayer {
public:
    static constexpr uint32_t kMaxTracks = 4;

    static uint32_t GetRequiredSize(const SND_TRACK_PLAYER_DESC* pDesc);
    static int Create(CSndTrackPlayer** ppOut, CSndSystem* pSystem, const SND_TRACK_PLAYER_DESC* pDesc, void* pBlock,
                      uint32_t nBlockSize);
    // Tears the player down and answers the caller's block; null is ignored.
    static void* Destroy(CSndTrackPlayer* pPlayer);

    int SetMasterVolume(float fVolume, uint32_t nMs);
    int Play(uint32_t nMask, CSndFileReader* pReader, uint32_t nOffset, const SND_TRACK_PLAY_PARAMS* pParams,
             uint32_t* pId);
    int Play3D(uint32_t nMask, CSndFileReader* pReader, uint32_t nOffset, const SND_TRACK_PLAY3D_PARAMS* pParams,
               uint32_t* pId);
    int Stop(uint32_t nId, uint32_t nMs);
    int StopGroups(uint32_t nMask, uint32_t nMs);
    int SetVolume(uint32_t nId, float fVolume, uint32_t nMs);
    int SetPitch(uint32_t nId, float fPitch, uint32_t nMs);
    int SetPan(uint32_t nId, float fPan);
    int Set3DParams(uint32_t nId, const SND_3D_PARAMS* pParams, uint32_t nFlags);
    int SetGroupVolume(uint32_t nMask, float fVolume, uint32_t nMs);
    int SetGroupPitch(uint32_t nMask, float fPitch, uint32_t nMs);
    int SetGroupPan(uint32_t nMask, float fPan);
    int SetGroup3DParams(uint32_t nMask, const SND_3D_PARAMS* pParams, uint32_t nFlags);
    int GetTrackInfo(uint32_t nId, SND_TRACK_INFO* pOut, SND_STREAM_PLAY_INFO* pSourceOut);
    int GetTrackInfoAt(uint32_t nNumber, SND_TRACK_INFO* pOut, SND_STREAM_PLAY_INFO* pSourceOut);

    void SetMute(uint8_t bOn);
    void SetOptions(uint32_t nBits);
    void Set3DAlgorithm(const GUID& algorithm);
    void ServicePass1();
    void ServicePass2();

    // Takes no lock and does not check the number, which must be below kMaxTracks. The reference
    // points into the player and ends with it.
    CSndStreamControl& GetControl(uint32_t nNumber) { return m_aStreams[nNumber].control; }

private:
    // These values differ from the SND_CMD_ bits (0x04 is stop here but pause there), so they must
    // be translated, never copied.
    enum : uint32_t {
        PEND_PLAY = 0x01,
        PEND_3D = 0x02,
        PEND_STOP = 0x04,
        PEND_VOLUME = 0x08,
        PEND_PITCH = 0x10,
        PEND_PAN = 0x20,
        PEND_3D_PARAMS = 0x40,
    };
    struct CSndTrackStream {
        uint32_t nNumber;
        CSndStreamControl control;
        SND_STREAM_COMMAND command;
    };
    struct CSndTrack {
        uint32_t nOrder; // place in the active list: lower started earlier
        uint32_t nNumber;
        // Serial in the upper 24 bits, track number in the low byte; 0 before the first play.
        uint32_t nId;
        uint32_t nStatus;
        uint32_t nPending;
        // Holds one use while a play is pending, null once the command has taken it.
        CSndFileReader* pReader;
        uint32_t nOffset;
        SND_STREAM_PLAY_PARAMS play;
        uint32_t nFadeOutMs;
        float fVolume;
        uint32_t nVolumeMs;
        float fPitch;
        uint32_t nPitchMs;
        float fPan;
        SND_3D_PARAMS params3D;
        uint32_t n3DFlags;
        // Set from the start of a play until ClearTrack; the service passes ignore tracks without
        // it.
        uint8_t bInList;
        uint8_t b3D;
    };

    CSndTrackPlayer();
    ~CSndTrackPlayer();
    void ClearTrack(CSndTrack& track);
    CSndTrack* FindTrack(uint32_t nId);
    CSndTrack* ChooseTrack(uint32_t nMask);
    int StartTrack(uint32_t nMask, CSndFileReader* pReader, uint32_t nOffset, const SND_STREAM_PLAY_PARAMS& play,
                   uint32_t* pId, CSndTrack** ppTrack);
    void StopTrack(CSndTrack& track, uint32_t nMs);
    void RefreshStatus(CSndTrack& track);
    // Mask 0 means every track; 0x5 means tracks 0 and 2.
    bool InMask(uint32_t nNumber, uint32_t nMask) const { return nMask == 0 || (nMask & (1u << nNumber)) != 0; }
    // Defined in the .cpp file, so it can only be used there.
    template <typename F>
    int ForMask(uint32_t nMask, F&& fn);

    CSndSystem* m_pSystem = nullptr;
    SND_FADE m_Master = {};
    CRITICAL_SECTION m_Lock;
    uint32_t m_nTracks = 0;
    uint32_t m_nSerial = 0;
    // Counts plays, giving each track its nOrder.
    uint32_t m_nOrder = 0;
    CSndTrackStream m_aStreams[kMaxTracks];
    CSndTrack m_aTracks[kMaxTracks];
};
