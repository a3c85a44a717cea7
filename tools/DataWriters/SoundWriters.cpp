/*
 * Builds the sound files in memory from 16-bit samples or ready-made bytes. Samples become layers,
 * either copied as PCM or packed into IMA ADPCM blocks. A bank's layers are then split into a
 * header payload of records and a data payload of sample bytes, and each payload gets a small
 * container. Separately, samples can be encoded to Ogg Vorbis through libvorbis, wrapped in a
 * stream file with its first bytes XORed, and any such byte blocks can be gathered into a stream
 * set. Fields are stored little-endian at fixed positions, with later values patched into space
 * that was zeroed first.
 */
#include "tools/DataWriters/SoundWriters.h"

#include <vorbis/vorbisenc.h>

#include <cstdlib>
#include <cstring>

namespace tools {

namespace {

constexpr std::uint32_t kLayerBytes = 36;

// Writes into bytes that must already exist; v is cut to its low 16 bits.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::vector<std::uint8_t> Container(const char* magic, const std::vector<std::uint8_t>& payload)
{
    std::vector<std::uint8_t> file(12);
    std::memcpy(file.data(), magic, 4);
    std::memcpy(file.data() + 4, "0000", 4);
    // The size counts the 12 container bytes too, so a 100-byte payload is stored as 112. Offsets
    // inside a payload don't include them.
    Put32(file, 8, static_cast<std::uint32_t>(12 + payload.size()));
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

const int kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int kIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// One code for `sample`, updating the predictor and index exactly as a decoder will.
int EncodeSample(int sample, int& predictor, int& index)
{
    const int step = kStepTable[index];
    int diff = sample - predictor;
    int code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    int s = step;
    if (diff >= s) {
        code |= 4;
        diff -= s;
    }
    s >>= 1;
    if (diff >= s) {
        code |= 2;
        diff -= s;
    }
    s >>= 1;
    if (diff >= s)
        code |= 1;
    // The change is rebuilt from the code, not taken from the true difference, so the rounding
    // error of one sample enters the next difference instead of piling up. The added 1 puts the
    // result in the middle of the quantised interval.
    const int delta = (((code & 7) * 2 + 1) * step) >> 3;
    predictor = (code & 8) ? predictor - delta : predictor + delta;
    predictor = predictor < -32768 ? -32768 : (predictor > 32767 ? 32767 : predictor);
    index += kIndexTable[code & 7];
    // Keeps the index inside the 89-entry step table.
    index = index < 0 ? 0 : (index > 88 ? 88 : index);
    return code;
}

// Each channel's 4-byte header and codes; several channels interleave their codes in groups of
// eight codes in four bytes, so each takes whole groups.
std::uint32_t AdpcmBlockSize(std::uint32_t channels, std::uint32_t samplesPerBlock)
{
    // The first sample of a block sits in the channel header, so one code fewer than samples is
    // needed. For 505 samples, mono takes 4 + 252 = 256 bytes and stereo 512. For 11 samples, mono
    // takes 4 + 5 = 9, while stereo rounds 10 codes up to two groups and takes 2 x (4 + 8) = 24.
    // samplesPerBlock must be at least 1.
    const std::uint32_t codes = samplesPerBlock - 1;
    return channels * (4 + (channels > 1 ? 4 * ((codes + 7) / 8) : codes / 2));
}

} // namespace

std::vector<std::uint8_t> EncodeImaAdpcm(const std::vector<std::int16_t>& interleaved, std::uint32_t channels,
                                         std::uint32_t samplesPerBlock)
{
    std::vector<std::uint8_t> out;
    // An odd count leaves an even number of codes, which fill whole bytes at two per byte. Other
    // values, or no channels, give an empty result.
    if (channels == 0 || samplesPerBlock == 0 || (samplesPerBlock & 1u) == 0)
        return out;
    const std::size_t frames = interleaved.size() / channels;
    const std::uint32_t blockSize = AdpcmBlockSize(channels, samplesPerBlock);
    // One step index per channel, carried from block to block so that the step size needn't adapt
    // afresh at each block start. The predictor, by contrast, restarts at an exact sample.
    std::vector<int> index(channels, 0);
    // Reads past the end repeat the last frame, so a partly filled final block holds its level
    // instead of jumping to zero.
    auto sampleAt = [&](std::size_t f, std::uint32_t c) -> int {
        if (frames == 0)
            return 0;
        return interleaved[(f < frames ? f : frames - 1) * channels + c];
    };
    for (std::size_t first = 0; first < frames; first += samplesPerBlock) {
        const std::size_t at = out.size();
        // The zero fill matters because codes are ORed in one nibble at a time. It also leaves the
        // fourth byte of each channel header at 0.
        out.resize(at + blockSize, 0);
        for (std::uint32_t c = 0; c < channels; ++c) {
            int predictor = sampleAt(first, c);
            Put16(out, at + 4 * c, static_cast<std::uint16_t>(static_cast<std::int16_t>(predictor)));
            // Stored before the codes are made, because a decoder needs the index the block starts
            // with and EncodeSample changes it.
            out[at + 4 * c + 2] = static_cast<std::uint8_t>(index[c]);
            for (std::uint32_t k = 0; k + 1 < samplesPerBlock; ++k) {
                const int code = EncodeSample(sampleAt(first + 1 + k, c), predictor, index[c]);
                // Skips the channel headers, then whole rounds of one group per channel, then the
                // groups of earlier channels. In stereo, code 11 of channel 1 goes to 8 + 8 + 4 +
                // 1 = byte 21 of the block, in the high nibble because 11 is odd. For mono this
                // comes down to 4 + k / 2.
                const std::size_t byte = at + 4 * channels + (k / 8) * 4 * channels + 4 * c + (k % 8) / 2;
                out[byte] |= static_cast<std::uint8_t>((k & 1) ? (code << 4) : code);
            }
        }
    }
    return out;
}

// Stores the samples low byte first. Samples left over after the last whole frame are dropped;
// channels must be at least 1.
S_SOUND_LAYER MakePcmLayer(const std::vector<std::int16_t>& interleaved, std::uint32_t channels, std::uint32_t rate)
{
    S_SOUND_LAYER l;
    l.b16Bit = true;
    l.nChannels = channels;
    l.nRate = rate;
    l.nFrames = static_cast<std::uint32_t>(interleaved.size() / channels);
    l.samples.resize(static_cast<std::size_t>(l.nFrames) * channels * 2);
    for (std::size_t i = 0; i < static_cast<std::size_t>(l.nFrames) * channels; ++i) {
        l.samples[2 * i] = static_cast<std::uint8_t>(interleaved[i]);
        l.samples[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(interleaved[i]) >> 8);
    }
    return l;
}

S_SOUND_LAYER MakeAdpcmLayer(const std::vector<std::int16_t>& interleaved, std::uint32_t channels,
                             std::uint32_t rate, std::uint32_t samplesPerBlock)
{
    S_SOUND_LAYER l;
    l.bAdpcm = true;
    l.b16Bit = false;
    l.nChannels = channels;
    l.nRate = rate;
    l.nSamplesPerBlock = static_cast<std::uint16_t>(samplesPerBlock);
    l.nBlockSize = static_cast<std::uint16_t>(AdpcmBlockSize(channels, samplesPerBlock));
    // Counts the real frames, not the padded ones: 600 frames at 505 per block make two blocks
    // that decode to 1010 frames, and this field says 600.
    l.nFrames = static_cast<std::uint32_t>(interleaved.size() / channels);
    l.samples = EncodeImaAdpcm(interleaved, channels, samplesPerBlock);
    return l;
}

// Fills both payloads in one pass over the sounds. On failure it returns at once and may leave
// them partly filled, so their contents count only when it returns true.
bool WriteSoundBankPayloads(const S_SOUND_BANK& bank, std::vector<std::uint8_t>& header,
                            std::vector<std::uint8_t>& data, std::string& error)
{
    // The sound count is stored in 16 bits.
    if (bank.sounds.size() > 0xFFFF) {
        error = "too many sounds in a bank";
        return false;
    }
    header.assign(8, 0);
    header[1] = bank.nPriorityBias;                                      // 1 priority bias
    Put16(header, 2, static_cast<std::uint32_t>(bank.sounds.size()));   // 2 sound count
    const std::size_t table = header.size();                            // 8 record offsets
    header.resize(table + 4 * bank.sounds.size(), 0);
    data.clear();
    for (std::size_t i = 0; i < bank.sounds.size(); ++i) {
        const S_SOUND_ENTRY& s = bank.sounds[i];
        // The table slot keeps its 0, which can't be mistaken for a record since records start at
        // 8 or later. Sound numbers stay the same because the slot itself remains.
        if (!s.bPresent)
            continue;
        if (s.layers.empty() || s.layers.size() > 255) {
            error = "a sound needs 1 to 255 layers";
            return false;
        }
        while (header.size() % 4)
            header.push_back(0);
        const std::size_t rec = header.size();
        // Counted from the start of the header payload, without the container.
        Put32(header, table + 4 * i, static_cast<std::uint32_t>(rec));
        header.resize(rec + 4 + kLayerBytes * s.layers.size(), 0);
        header[rec + 0] = s.nFlags;                                     // 0 flags
        header[rec + 2] = s.nPriority;                                  // 2 priority
        header[rec + 3] = static_cast<std::uint8_t>(s.layers.size());   // 3 layer count
        for (std::size_t j = 0; j < s.layers.size(); ++j) {
            const S_SOUND_LAYER& l = s.layers[j];
            // These limits are the widths in the packed format word: 27 bits for the rate and 3
            // for the channels. A larger value would spill into the neighbouring bits.
            if (l.nChannels < 1 || l.nChannels > 7 || l.nRate > 0x07FFFFFFu) {
                error = "layer channels or rate out of range";
                return false;
            }
            while (data.size() % 4)
                data.push_back(0);
            const std::size_t offset = data.size();
            data.insert(data.end(), l.samples.begin(), l.samples.end());
            const std::size_t at = rec + 4 + kLayerBytes * j;
            // Bits 0 to 26 hold the rate, 27 to 29 the channels, 30 marks 16-bit PCM and 31 ADPCM.
            // A 16-bit stereo layer at 22050 is 0x5622 | 0x10000000 | 0x40000000 = 0x50005622. For
            // an ADPCM layer bit 30 stays clear whatever b16Bit says.
            std::uint32_t format = l.nRate | (l.nChannels << 27);
            if (l.bAdpcm)
                format |= 0x80000000u;
            else if (l.b16Bit)
                format |= 0x40000000u;
            Put32(header, at + 0, format);                                        // 0 format
            Put16(header, at + 4, l.nBlockSize);                                  // 4 ADPCM block size
            Put16(header, at + 6, l.nSamplesPerBlock);                            // 6 samples per block
            Put32(header, at + 8, l.nChannelMask);                                // 8 channel mask
            Put32(header, at + 12, l.nFrames);                                    // 12 frames
            Put32(header, at + 16, static_cast<std::uint32_t>(offset));           // 16 sample offset
            Put32(header, at + 24, l.nLoopStart);                                 // 24 loop start
            header[at + 28] = l.nFlags;                                           // 28 flags
            Put16(header, at + 30, static_cast<std::uint16_t>(l.nVolumeOffset)); // 30 volume offset
            Put16(header, at + 34, static_cast<std::uint16_t>(l.nPanOffset));    // 34 pan offset
        }
    }
    return true;
}

bool WriteSoundBankFiles(const S_SOUND_BANK& bank, std::vector<std::uint8_t>& headerFile,
                         std::vector<std::uint8_t>& dataFile, std::string& error)
{
    // Built in locals, so the caller's two files stay untouched when the bank is refused.
    std::vector<std::uint8_t> header, data;
    if (!WriteSoundBankPayloads(bank, header, data, error))
        return false;
    headerFile = Container("_HBW", header);
    dataFile = Container("_DBW", data);
    return true;
}

bool EncodeOggVorbis(const std::vector<std::int16_t>& interleaved, std::uint32_t channels, std::uint32_t rate,
                     float quality, std::vector<std::uint8_t>& out, std::string& error)
{
    out.clear();
    if (channels == 0) {
        error = "no channels";
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, static_cast<long>(channels), static_cast<long>(rate), quality) != 0) {
        vorbis_info_clear(&vi);
        error = "vorbis_encode_init_vbr refused the format";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    ogg_page og;
    ogg_packet op;
    // The page points into buffers owned by the stream, so its bytes are copied out before the
    // next libogg call.
    auto emit = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet h0, h1, h2;
    vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
    ogg_stream_packetin(&os, &h0);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    // Flushing, rather than waiting for full pages, closes the header pages so that audio starts
    // on a fresh page, as Vorbis in Ogg requires.
    while (ogg_stream_flush(&os, &og))
        emit(og);

    const std::size_t frames = interleaved.size() / channels;
    std::size_t done = 0;
    bool eos = false;
    while (!eos) {
        // Feeds at most 1024 frames a round: 2500 frames go in as 1024, 1024 and 452, and the
        // round after that has n = 0.
        const std::size_t n = frames - done < 1024 ? frames - done : 1024;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (std::size_t f = 0; f < n; ++f)
                for (std::uint32_t c = 0; c < channels; ++c)
                    buffer[c][f] = interleaved[(done + f) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            // Writing 0 frames tells libvorbis that the input has ended, which lets it release the
            // last blocks and mark the final packet.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    emit(og);
                    if (ogg_page_eos(&og))
                        eos = true;
                }
            }
        }
        // If no end-of-stream page came out in the closing round, whatever is still buffered is
        // flushed and the loop ends here; no later round would bring new input.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &og))
                emit(og);
            eos = true;
        }
    }
    // The info structure goes last because the encoder state set up from it must be cleared first.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

std::vector<std::uint8_t> WriteStreamFile(const std::vector<std::uint8_t>& ogg, std::uint32_t loopStart,
                                          std::uint32_t channelMask)
{
    std::vector<std::uint8_t> file(32, 0);
    std::memcpy(file.data(), "TWAX", 4);                          // 0 magic
    Put32(file, 4, static_cast<std::uint32_t>(ogg.size()));      // 4 data size
    Put32(file, 8, loopStart);                                   // 8 loop start
    Put32(file, 12, channelMask);                                // 12 channel mask
    file.insert(file.end(), ogg.begin(), ogg.end());             // 32 data
    // Only the copy in the file changes, and a second XOR with the same offsets restores it. The
    // first byte stays as it is, since its offset is 0; shorter data is covered to its end.
    for (std::size_t i = 0; i < 256 && i < ogg.size(); ++i)
        file[32 + i] ^= static_cast<std::uint8_t>(i);
    return file;
}

std::vector<std::uint8_t> WriteStreamSet(const std::vector<std::vector<std::uint8_t>>& streams)
{
    // The whole offset table is reserved up front, so stream data can be appended while the slots
    // are patched.
    const std::size_t head = 24 + 4 * streams.size();
    std::vector<std::uint8_t> file(head, 0);
    std::memcpy(file.data(), "_L1G", 4);                                   // 0 magic
    std::memcpy(file.data() + 4, "0000", 4);                              // 4 version
    Put32(file, 12, static_cast<std::uint32_t>(head));                   // 12 header + table size
    Put32(file, 20, static_cast<std::uint32_t>(streams.size()));         // 20 stream count
    for (std::size_t i = 0; i < streams.size(); ++i) {
        // Padding comes before a stream, not after the last one. With two streams the head is 32
        // bytes; if the first is 5 bytes long, the second starts at 40, not 37.
        while (file.size() % 4)
            file.push_back(0);
        Put32(file, 24 + 4 * i, static_cast<std::uint32_t>(file.size())); // 24 stream offsets
        file.insert(file.end(), streams[i].begin(), streams[i].end());
    }
    // Has to come after the last stream, when the size is final.
    Put32(file, 8, static_cast<std::uint32_t>(file.size()));             // 8 total size
    return file;
}

} // namespace tools
