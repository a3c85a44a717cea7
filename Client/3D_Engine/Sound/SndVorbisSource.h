#pragma once
// Stream source over a "TWAX" stream file: a 32-byte header, then Ogg Vorbis data whose first
// 256 bytes are stored XORed with their offset. Decoded by vorbisfile through the reader.
#include "Client/3D_Engine/Sound/SndTypes.h"

#include <windows.h>

#include <mmsystem.h>
#include <mmreg.h>
// The header's own static callback tables are not used here.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdint>

class CSndFileReader;

// The stream file header (little-endian).
#pragma pack(push, 1)
struct S_SND_STREAM_HEADER {
    char acMagic[4];          // 0  "TWAX"
    uint32_t nDataSize;       // 4  bytes of Ogg Vorbis data after the header
    uint32_t nLoopStart;      // 8  sample frames
    uint32_t nChannelMask;    // 12 for more than 2 channels, 0 = default
    uint8_t abReserved[16];   // 16 not read
};
#pragma pack(pop)
static_assert(sizeof(S_SND_STREAM_HEADER) == 32, "stream header is 32 bytes");

// Bytes at the start of the Ogg data that are stored scrambled.
constexpr uint32_t kSndScrambledBytes = 256;

class CSndVorbisSource {
public:
    CSndVorbisSource();
    CSndVorbisSource(const CSndVorbisSource&) = delete;
    CSndVorbisSource& operator=(const CSndVorbisSource&) = delete;
    virtual ~CSndVorbisSource();

    virtual HRESULT Open(CSndFileReader* pReader, uint64_t nOffset);
    virtual void Close();
    // Decodes into pDest; *pnBytes in: room, out: bytes delivered (0 at the end of the data).
    virtual HRESULT Read(void* pDest, uint32_t* pnBytes);
    virtual HRESULT Seek(uint32_t nFrame);
    virtual void GetFormat(WAVEFORMATEXTENSIBLE* pOut) const;
    virtual const WAVEFORMATEXTENSIBLE& GetFormatRef() const { return m_Format; }
    virtual uint32_t GetTotalBytes() const { return GetBlockAlign() * m_nTotalFrames; }
    // A loop start at or past the end (bad data) leaves no loop rather than a wrapped count.
    virtual uint32_t GetLoopBytes() const
    {
        return m_nLoopStart < m_nTotalFrames ? GetBlockAlign() * (m_nTotalFrames - m_nLoopStart) : 0;
    }
    virtual uint32_t GetBlockAlign() const { return m_Format.Format.wBitsPerSample * m_Format.Format.nChannels / 8u; }
    virtual uint32_t GetTotalFrames() const { return m_nTotalFrames; }
    virtual uint32_t GetLoopStart() const { return m_nLoopStart; }
    virtual void GetInfo(SND_STREAM_INFO* pOut) const;

    bool IsStreamOpen() const { return m_bVorbisOpen; }
    float GetDuration() const { return m_fDuration; }

    // The vorbisfile callbacks (the data source is the CSndVorbisSource); each sets errno.
    static size_t ReadCallback(void* pBuffer, size_t nSize, size_t nCount, void* pSource);
    static int SeekCallback(void* pSource, ogg_int64_t nOffset, int nWhence);
    static int CloseCallback(void* pSource);
    static long TellCallback(void* pSource);

private:
    CSndFileReader* m_pReader = nullptr;
    uint64_t m_nDataSize = 0;
    uint64_t m_nDataStart = 0;
    uint64_t m_nPosition = 0;
    OggVorbis_File m_Vorbis;
    bool m_bVorbisOpen = false;
    WAVEFORMATEXTENSIBLE m_Format;
    uint32_t m_nTotalFrames = 0;
    uint32_t m_nLoopStart = 0;
    float m_fDuration = 0.0f;
};

// Opens the stream at `nOffset` of the reader with a temporary source and fills `pOut`.
// -5 without an open reader or an out record; otherwise the result of the opening.
int SndGetStreamInfo(CSndFileReader* pReader, uint64_t nOffset, SND_STREAM_INFO* pOut);
