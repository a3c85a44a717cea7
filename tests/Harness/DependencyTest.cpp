// Each third-party library the client links is proven here with one real use.
#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

// The expected text is 36 characters repeated four times, 144 in all, so the 256-byte buffer lets
// a single call finish the stream.
TEST(Dependencies, ZlibInflatesAKnownDeflateBlock)
{
    // Made once with a reference deflate at level 9.
    const unsigned char packed[] = {
        0x78, 0xda, 0x73, 0x4e, 0xcc, 0xa9, 0xac, 0xc8, 0x57, 0x28, 0x48, 0x4c, 0xce, 0x2e, 0x56, 0xc8,
        0x2c, 0x29, 0x56, 0x48, 0x49, 0x2c, 0x49, 0x54, 0x28, 0xcf, 0x2c, 0xc9, 0x50, 0x48, 0x49, 0x4d,
        0xcb, 0x49, 0x2c, 0x49, 0xd5, 0x53, 0x70, 0xa6, 0xa3, 0x1a, 0x00, 0xbc, 0x9a, 0x33, 0xad};
    std::string expected;
    for (int i = 0; i < 4; ++i)
        expected += "Calyxo packs its data with deflate. ";

    std::vector<unsigned char> out(256);
    // Zeroed allocator fields make zlib use its own allocation functions; they must be set before
    // the init call.
    z_stream z = {};
    // Passing the header's version and structure size lets the linked library refuse a header that
    // does not match it.
    ASSERT_EQ(inflateInit_(&z, ZLIB_VERSION, sizeof(z)), Z_OK);
    z.next_in = const_cast<unsigned char*>(packed);
    z.avail_in = sizeof(packed);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // Z_STREAM_END comes back only when the whole stream was read and its checksum agreed with the
    // output.
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.total_out, expected.size());
    inflateEnd(&z);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), expected.size()), expected);
}

namespace {

// A read position over bytes it does not own: the vector must outlive the decoder that uses it.
// The position stays between 0 and the size, which the subtraction in MemRead relies on.
struct MemoryFile {
    const std::vector<unsigned char>* bytes;
    size_t pos;
};

// Follows fread: it returns whole items, fewer near the end and 0 at the end. With 10 bytes left,
// a request for 4096 items of size 1 returns 10.
size_t MemRead(void* dst, size_t size, size_t count, void* src)
{
    auto* f = static_cast<MemoryFile*>(src);
    size_t want = size * count;
    size_t left = f->bytes->size() - f->pos;
    size_t n = want < left ? want : left;
    std::memcpy(dst, f->bytes->data() + f->pos, n);
    f->pos += n;
    return size ? n / size : 0;
}

// Vorbisfile finds the stream's length by seeking to the end and asking for the position, so the
// end itself is a valid target. A target outside the bytes fails and leaves the position alone.
int MemSeek(void* src, ogg_int64_t offset, int whence)
{
    auto* f = static_cast<MemoryFile*>(src);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(f->pos)
                                                                  : static_cast<ogg_int64_t>(f->bytes->size());
    ogg_int64_t p = base + offset;
    if (p < 0 || p > static_cast<ogg_int64_t>(f->bytes->size()))
        return -1;
    f->pos = static_cast<size_t>(p);
    return 0;
}

long MemTell(void* src)
{
    return static_cast<long>(static_cast<MemoryFile*>(src)->pos);
}

// Nothing to release, since the test owns the bytes.
int MemClose(void*)
{
    return 0;
}

// Encodes mono 16-bit PCM to an Ogg Vorbis stream in memory.
std::vector<unsigned char> EncodeVorbis(const std::vector<float>& pcm, long rate)
{
    // Stays empty when the encoder refuses the settings; the caller checks the size.
    std::vector<unsigned char> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, rate, 0.6f) != 0)
        return out;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    ogg_packet hdr, hdrComm, hdrCode;
    // The decoder needs these three headers in this order before any audio.
    vorbis_analysis_headerout(&vd, &vc, &hdr, &hdrComm, &hdrCode);
    ogg_stream_packetin(&os, &hdr);
    ogg_stream_packetin(&os, &hdrComm);
    ogg_stream_packetin(&os, &hdrCode);
    ogg_page og;
    auto emit = [&](const ogg_page& page) {
        // The page points into the stream's own storage, which later calls reuse, so its bytes are
        // copied at once.
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    // Flushing forces the headers out now, so that audio starts on a fresh page as the format
    // demands.
    while (ogg_stream_flush(&os, &og))
        emit(og);

    size_t done = 0;
    bool eos = false;
    while (!eos) {
        size_t chunk = std::min<size_t>(1024, pcm.size() - done);
        if (chunk == 0) {
            // Zero samples mark the end of input. Without this the last page would never carry the
            // end flag and the loop would not stop. For 22050 samples it follows 21 chunks of 1024
            // and one of 546.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
            std::memcpy(buf[0], pcm.data() + done, chunk * sizeof(float));
            vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
            done += chunk;
        }
        // One write may yield no block or several, and likewise for packets and pages, so each
        // level is drained before more samples go in.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    emit(og);
                    if (ogg_page_eos(&og))
                        eos = true;
                }
            }
        }
    }
    // The info goes last because the encoder state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

} // namespace

TEST(Dependencies, VorbisStreamEncodedInMemoryDecodesThroughCallbacks)
{
    const long rate = 22050;
    const double kPi = 3.14159265358979323846;
    std::vector<float> pcm(rate); // one second of a 441 Hz tone at half scale
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = 0.5f * static_cast<float>(std::sin(2.0 * kPi * 441.0 * static_cast<double>(i) / rate));
    std::vector<unsigned char> ogg = EncodeVorbis(pcm, rate);
    ASSERT_GT(ogg.size(), 100u);

    MemoryFile file{&ogg, 0};
    // The order is read, seek, close, tell. Having a seek function is what lets ov_pcm_total
    // report a length below.
    ov_callbacks cb = {MemRead, MemSeek, MemClose, MemTell};
    OggVorbis_File vf;
    ASSERT_EQ(ov_open_callbacks(&file, &vf, nullptr, 0, cb), 0);
    vorbis_info* info = ov_info(&vf, -1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->rate, rate);
    // The last page's position trims the padding of the final block, so the count is exact.
    EXPECT_EQ(ov_pcm_total(&vf, -1), rate);

    std::vector<short> decoded;
    char buf[4096];
    int section = 0;
    for (;;) {
        // Asks for little-endian, 16-bit, signed samples. The result is in bytes and may be less
        // than the buffer; 0 is the end and a negative value an error.
        long n = ov_read(&vf, buf, sizeof(buf), 0, 2, 1, &section);
        ASSERT_GE(n, 0);
        if (n == 0)
            break;
        const short* s = reinterpret_cast<const short*>(buf);
        decoded.insert(decoded.end(), s, s + n / 2);
    }
    ov_clear(&vf);
    // This must stop the test on a mismatch, as the index 5012 below relies on the length.
    ASSERT_EQ(decoded.size(), pcm.size());
    // A quarter period after a zero crossing the tone peaks at half scale (16383); lossy coding
    // keeps it within a few percent.
    const size_t peak = 5000 + 12; // 441 Hz at 22050 Hz: 50 samples a period, sample 12.5 is the crest
    EXPECT_NEAR(decoded[peak], 16383 * std::sin(2.0 * kPi * 441.0 * peak / rate), 1200);
    EXPECT_GT(decoded[peak], 14000);
}

TEST(Dependencies, OpenSslModularExponentiationMatchesKnownAnswer)
{
    BIGNUM* base = nullptr;
    BIGNUM* mod = nullptr;
    BIGNUM* exp = nullptr;
    // Given a null pointer, BN_hex2bn allocates the number, which the test must free; it returns 0
    // on failure.
    ASSERT_TRUE(BN_hex2bn(&base, "1234567890ABCDEF1234567890ABCDEF"));
    ASSERT_TRUE(BN_hex2bn(&mod, "C7F1A9D3E5B7F90B2D4F6A8C0E1F3A5B7D9F1B3D5F7A9C1E3F5A7B9D1F3B5D7F"));
    // Hexadecimal, so the exponent is 65537.
    ASSERT_TRUE(BN_hex2bn(&exp, "10001"));
    BIGNUM* r = BN_new();
    BN_CTX* ctx = BN_CTX_new();
    ASSERT_TRUE(BN_mod_exp(r, base, exp, mod, ctx));
    char* hex = BN_bn2hex(r);
    // BN_bn2hex writes capital letters, so the expected text must use them too. Its string comes
    // from OpenSSL's allocator and goes back through OPENSSL_free.
    EXPECT_STREQ(hex, "7308352B27CEA411703E802DBB0C10F85AC8F2856D846D4A0D8D96CE0FDFF902");
    OPENSSL_free(hex);
    BN_CTX_free(ctx);
    BN_free(r);
    BN_free(exp);
    BN_free(mod);
    BN_free(base);
}

}  // namespace CALYXO_TEST_FILE
