// Ogg Vorbis through libvorbisfile: a file encoded here (libvorbisenc) decodes to its length and
// shape; a truncated one, cut in its headers or in its audio, gives the kit's error and no
// samples, never a read beyond the bytes.
#include <cmath>
#include <cstring>
#include <vector>
#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>
#include "External/AudioKit/AudioKitInternal.h"

using namespace AudioKit;

namespace
{
// A page's header and body are separate buffers that libogg may reuse on the next call on the
// stream, so both are copied out at once, header first as they lie in the file.
void AppendOggPage(const ogg_page& page, std::vector<uint8_t>& out)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// A mono Ogg Vorbis file of a 440 Hz tone at 22050 Hz.
std::vector<uint8_t> EncodeOggTone(int frames)
{
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, 1, 22050, 0.3f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);
    ogg_packet header, commentPacket, codebook;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebook);
    // The three header packets must go in this order, ahead of all audio; a decoder cannot start
    // without them.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebook);
    std::vector<uint8_t> out;
    ogg_page page;
    // Flushing forces out pages that are not yet full, so the first audio packet starts on a fresh
    // page, as Vorbis in Ogg requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendOggPage(page, out);
    // Blocks of 1024 frames, then an empty write that ends the stream.
    for (int at = 0;; at += 1024)
    {
        // For 22050 frames this gives 21 blocks of 1024, one of 546, then 0.
        const int count = std::max(0, std::min(1024, frames - at));
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int i = 0; i < count; ++i)
                buffer[0][i] = 0.5f * std::sin(float(at + i) * 2.0f * 3.14159265f * 440.0f / 22050.0f);
        }
        // A count of 0 marks the end of the stream, which lets the encoder release its last blocks
        // and record the exact length, not one rounded up to a block.
        vorbis_analysis_wrote(&dsp, count);
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    AppendOggPage(page, out);
            }
        }
        // Leaving only here, after the drain above, keeps the packets that the final write
        // released.
        if (count == 0)
            break;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendOggPage(page, out);
    // The block and the encoder state refer to info, so info is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
} // namespace

TEST(AudioKitOgg, DecodesWholeFilesAndRefusesTruncatedOnes)
{
    const std::vector<uint8_t> ogg = EncodeOggTone(22050);
    PcmData pcm;
    // The type is passed as unknown, so the decoder has to report Ogg Vorbis itself.
    ASSERT_EQ(DecodeSound(ogg.data(), ogg.size(), kSoundTypeUnknown, pcm), kOk);
    EXPECT_EQ(pcm.type, kSoundTypeOggVorbis);
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_EQ(pcm.rate, 22050);
    EXPECT_EQ(pcm.frames, 22050u);
    const float* samples = reinterpret_cast<const float*>(pcm.buffer.bytes);
    float peak = 0.0f;
    for (uint64_t i = 0; i < pcm.frames; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    // The codec is lossy, so the 0.5 amplitude is only matched roughly.
    EXPECT_NEAR(peak, 0.5f, 0.1f);
    pcm.buffer.Free();

    // The first page takes 58 bytes (28 of header, 30 of packet), so a cut at 60 ends just inside
    // the second. Dropping a single byte leaves the last page incomplete, and that must fail too.
    for (size_t cut : {size_t(60), size_t(200), size_t(1000), ogg.size() * 2 / 3, ogg.size() - 1})
    {
        SCOPED_TRACE(cut);
        PcmData truncated;
        EXPECT_EQ(DecodeSound(ogg.data(), cut, kSoundTypeUnknown, truncated), kErrFileBad);
        EXPECT_EQ(truncated.buffer.bytes, nullptr);
    }
}
