/*
 * Decodes a scrambled Ogg Vorbis stream to 16-bit PCM by letting vorbisfile pull its bytes through
 * callbacks. Open checks the header, fixes the window of the reader that holds the Ogg data, and
 * then has the library parse it; Read and Seek work on the opened stream. The callbacks share
 * m_nPosition, an offset counted from the start of the Ogg data and not of the reader. The source
 * keeps the reader in use from Open until Close.
 */
#include "Client/3D_Engine/Sound/SndVorbisSource.h"

#include "Client/3D_Engine/Sound/SndFileReader.h"
#include "Client/3D_Engine/Sound/SndWaveFormat.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

CSndVorbisSource::CSndVorbisSource()
{
    std::memset(&m_Vorbis, 0, sizeof(m_Vorbis));
    std::memset(&m_Format, 0, sizeof(m_Format));
}

CSndVorbisSource::~CSndVorbisSource()
{
    Close();
}

HRESULT CSndVorbisSource::Open(CSndFileReader* pReader, uint64_t nOffset)
{
    Close();
    if (!pReader || !pReader->IsOpen())
        return E_FAIL;
    // The use is taken before the checks, so a failed Open still holds the reader until Close, the
    // next Open or the destructor gives it back.
    pReader->AddUse();
    m_pReader = pReader;

    // Read through the reader even for memory sources, so the header is bounds-checked.
    S_SND_STREAM_HEADER header;
    if (pReader->Read(&header, sizeof(header), nOffset) != SND_OK)
        return E_FAIL;
    if (std::memcmp(header.acMagic, "TWAX", 4) != 0)
        return E_FAIL;
    // The data must lie within the source: a larger size would send vorbisfile's search for the
    // last page through billions of bytes that are not there.
    if (header.nDataSize > pReader->GetSize() - (nOffset + sizeof(header)))
        return E_FAIL;
    // vorbisfile calls the read, seek and tell callbacks while it opens the stream, so the data
    // window and the position must be set before ov_open_callbacks.
    m_nDataSize = header.nDataSize;
    m_nDataStart = nOffset + sizeof(header);
    m_nPosition = 0;

    const ov_callbacks callbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};
    if (ov_open_callbacks(this, &m_Vorbis, nullptr, 0, callbacks) < 0) {
        // m_bVorbisOpen is still false here, which keeps Close from calling ov_clear on a stream
        // that never opened.
        std::memset(&m_Vorbis, 0, sizeof(m_Vorbis));
        return E_FAIL;
    }
    m_bVorbisOpen = true;

    const vorbis_info* info = ov_info(&m_Vorbis, -1);
    if (!info) {
        ov_clear(&m_Vorbis);
        m_bVorbisOpen = false;
        return E_FAIL;
    }
    m_nLoopStart = header.nLoopStart;
    const uint32_t channels = static_cast<uint32_t>(info->channels);
    const uint32_t rate = static_cast<uint32_t>(info->rate);
    HRESULT hr = S_OK;
    if (channels == 1 || channels == 2) {
        SndMakePcmFormat(m_Format, channels, rate, 16, false, 0);
    } else {
        const uint32_t mask = header.nChannelMask ? header.nChannelMask : SndDefaultChannelMask(channels);
        // A mask in the header does not rescue an unsupported count: beyond mono and stereo, only
        // the 4, 5 and 6 channels that have a default mask pass.
        if (SndDefaultChannelMask(channels) == 0)
            hr = E_UNEXPECTED;
        else
            SndMakePcmFormat(m_Format, channels, rate, 16, true, mask);
    }
    const ogg_int64_t total = ov_pcm_total(&m_Vorbis, -1);
    // The frame count is kept in 32 bits, and the rate divides the total for the duration below,
    // so neither a larger total nor a zero rate may get through.
    if (SUCCEEDED(hr) && (total < 0 || total > 0xFFFFFFFFll || rate == 0))
        hr = E_UNEXPECTED;
    // Each link's decoder is set up once here, after the format checks so that a channel count
    // this source cannot play never costs a decoder. libvorbis keeps a link's codebooks even when
    // their set-up fails, and a later set-up would then decode with empty books (a division by
    // zero inside the library): a stream whose books cannot be built is refused now, as is one
    // whose links change the channel count the format above holds for the whole stream.
    const long links = ov_streams(&m_Vorbis);
    // The loop stops at the first link that fails. A probe that was set up is cleared at once, as
    // it serves only to show that the decoder can be built.
    for (long link = 0; SUCCEEDED(hr) && link < links; ++link) {
        vorbis_info* linkInfo = ov_info(&m_Vorbis, static_cast<int>(link));
        vorbis_dsp_state probe;
        if (!linkInfo || static_cast<uint32_t>(linkInfo->channels) != channels ||
            vorbis_synthesis_init(&probe, linkInfo) != 0)
            hr = E_FAIL;
        else
            vorbis_dsp_clear(&probe);
    }
    if (FAILED(hr)) {
        ov_clear(&m_Vorbis);
        m_bVorbisOpen = false;
        std::memset(&m_Format, 0, sizeof(m_Format));
        return hr;
    }
    m_nTotalFrames = static_cast<uint32_t>(total);
    m_fDuration = static_cast<float>(static_cast<double>(m_nTotalFrames) / rate);
    return S_OK;
}

void CSndVorbisSource::Close()
{
    // The decoder goes before the reader, because ov_clear may still use the callbacks and they
    // reach the reader through this object. Calling Close twice is harmless: the flag and the
    // pointer are reset.
    if (m_bVorbisOpen) {
        ov_clear(&m_Vorbis);
        m_bVorbisOpen = false;
    }
    if (m_pReader) {
        m_pReader->ReleaseUse();
        m_pReader = nullptr;
    }
    m_fDuration = 0.0f;
}

HRESULT CSndVorbisSource::Read(void* pDest, uint32_t* pnBytes)
{
    if (!pnBytes)
        return E_FAIL;
    if (*pnBytes == 0)
        return S_OK;
    if (!m_pReader || !m_pReader->IsOpen() || !m_bVorbisOpen || !pDest) {
        *pnBytes = 0;
        return E_FAIL;
    }
    int section = 0;
    // ov_read takes its length as an int, so larger room is cut to 0x7FFFFFFF. One call may
    // deliver less than the room even in mid-stream; a caller that needs a full buffer calls again
    // until it gets 0 bytes. The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples,
    // as m_Format describes.
    const uint32_t room = *pnBytes > 0x7FFFFFFFu ? 0x7FFFFFFFu : *pnBytes;
    const long got = ov_read(&m_Vorbis, static_cast<char*>(pDest), static_cast<int>(room), 0, 2, 1, &section);
    if (got < 0) {
        *pnBytes = 0;
        return E_FAIL;
    }
    *pnBytes = static_cast<uint32_t>(got);
    return S_OK;
}

HRESULT CSndVorbisSource::Seek(uint32_t nFrame)
{
    if (!m_bVorbisOpen)
        return E_FAIL;
    // The position is in sample frames over the whole stream, not in bytes.
    return ov_pcm_seek(&m_Vorbis, nFrame) < 0 ? E_FAIL : S_OK;
}

void CSndVorbisSource::GetFormat(WAVEFORMATEXTENSIBLE* pOut) const
{
    if (pOut)
        *pOut = m_Format;
}

void CSndVorbisSource::GetInfo(SND_STREAM_INFO* pOut) const
{
    if (!pOut)
        return;
    // Clearing first means that a source which is not open reports an all-zero record.
    std::memset(pOut, 0, sizeof(*pOut));
    if (!m_bVorbisOpen)
        return;
    pOut->nChannels = static_cast<uint8_t>(m_Format.Format.nChannels);
    pOut->nMarker = 255;
    pOut->nSampleRate = m_Format.Format.nSamplesPerSec;
    pOut->nTotalFrames = m_nTotalFrames;
    pOut->nLoopStart = m_nLoopStart;
    pOut->nLastFrame = m_nTotalFrames - 1;
}

size_t CSndVorbisSource::ReadCallback(void* pBuffer, size_t nSize, size_t nCount, void* pSource)
{
    auto* self = static_cast<CSndVorbisSource*>(pSource);
    // vorbisfile tells a read error from the end of the data by errno when 0 comes back: non-zero
    // means an error, zero the end. That is why each path sets it.
    if (!self->m_pReader || !self->m_pReader->IsOpen()) {
        errno = EBADF;
        return 0;
    }
    if (self->m_nPosition >= self->m_nDataSize) {
        errno = 0;
        return 0;
    }
    // size x count must not wrap before it is cut to what is left.
    uint64_t want = 0;
    if (nSize != 0 && nCount != 0) {
        // The division tests for overflow without multiplying. An overflowing request becomes the
        // largest value and is then cut to the bytes left.
        if (static_cast<uint64_t>(nCount) > UINT64_MAX / nSize) {
            want = UINT64_MAX;
        } else {
            want = static_cast<uint64_t>(nSize) * nCount;
        }
    }
    const uint64_t left = self->m_nDataSize - self->m_nPosition;
    const uint32_t n = static_cast<uint32_t>(want < left ? want : left); // left fits: the size is 32-bit
    if (n == 0) {
        errno = 0;
        return 0;
    }
    if (self->m_pReader->Read(pBuffer, n, self->m_nDataStart + self->m_nPosition) != SND_OK) {
        errno = EINVAL;
        return 0;
    }
    uint8_t* bytes = static_cast<uint8_t*>(pBuffer);
    // The key is the position in the Ogg data, not in this buffer, so reads after a seek
    // unscramble correctly. A read of 10 bytes at position 250 changes the first 6 (positions 250
    // to 255) and leaves the other 4 alone.
    for (uint32_t i = 0; i < n && self->m_nPosition + i < kSndScrambledBytes; ++i)
        bytes[i] ^= static_cast<uint8_t>(self->m_nPosition + i);
    self->m_nPosition += n;
    errno = 0;
    return n;
}

int CSndVorbisSource::SeekCallback(void* pSource, ogg_int64_t nOffset, int nWhence)
{
    auto* self = static_cast<CSndVorbisSource*>(pSource);
    if (!self->m_pReader || !self->m_pReader->IsOpen()) {
        errno = EBADF;
        return -1;
    }
    const int64_t size = static_cast<int64_t>(self->m_nDataSize);
    int64_t target = 0;
    switch (nWhence) {
    case SEEK_SET:
        target = nOffset;
        break;
    case SEEK_CUR:
        if (nOffset > size || nOffset < -size) { // keeps the sum from wrapping
            errno = EINVAL;
            return -1;
        }
        target = static_cast<int64_t>(self->m_nPosition) + nOffset;
        break;
    case SEEK_END:
        // Only zero or negative offsets make sense from the end; with 1000 bytes of data, -100
        // leads to 900.
        if (nOffset > 0) {
            errno = EINVAL;
            return -1;
        }
        target = size + nOffset;
        break;
    default:
        errno = EINVAL;
        return -1;
    }
    // A target equal to the size is allowed: it is the end position, where the next read delivers
    // 0 bytes.
    if (target < 0 || target > size) {
        errno = EINVAL;
        return -1;
    }
    self->m_nPosition = static_cast<uint64_t>(target);
    errno = 0;
    return 0;
}

int CSndVorbisSource::CloseCallback(void*)
{
    // ov_clear calls this, but the reader is not closed here; Close gives its use back.
    errno = 0;
    return 0;
}

long CSndVorbisSource::TellCallback(void* pSource)
{
    errno = 0;
    return static_cast<long>(static_cast<CSndVorbisSource*>(pSource)->m_nPosition);
}

int SndGetStreamInfo(CSndFileReader* pReader, uint64_t nOffset, SND_STREAM_INFO* pOut)
{
    if (!pReader || !pReader->IsOpen() || !pOut)
        return SND_ERR_ARGUMENT;
    CSndVorbisSource source;
    const HRESULT hr = source.Open(pReader, nOffset);
    // The record must be taken before Close, which drops the open flag GetInfo tests. After a
    // failed Open it comes out all zero.
    source.GetInfo(pOut);
    source.Close();
    return static_cast<int>(hr);
}
