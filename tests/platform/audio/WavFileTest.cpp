// WAV parsing: the sample formats a clip may come in decode to the right
// values, the loop marker is read, and damaged files are refused with a
// reason instead of being read past their end.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/WavFile.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The low byte goes first because RIFF numbers are little-endian: 0x1234 is stored as 34 12.
void Put16(Bytes& b, uint16_t v) {
    b.push_back(v & 0xff);
    b.push_back(v >> 8);
}
void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff);
}
void Tag(Bytes& b, const char* t) {
    b.insert(b.end(), t, t + 4);
}

// Describes one test clip. The test cases fill it by position, so the order of the first five
// members must stay format, channels, rate, bits, data; whatever a case leaves out keeps its
// default.
struct WavShape {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    Bytes data;
    bool loop = false;
    uint32_t loopStart = 0, loopEnd = 0;
    bool extraChunk = false;  // an unknown chunk before the data, to be skipped
};

// Writes whatever the shape says without checking it, so impossible files can be built too. With
// no extra chunk the header is 44 bytes, and the damage tests patch it by fixed offsets: the WAVE
// tag at 8, the format tag at 12, the data length at 40. Moving a field here breaks them.
Bytes Build(const WavShape& s) {
    Bytes b;
    Tag(b, "RIFF");
    // Holds the place of the RIFF size, which is known only once all chunks are written.
    Put32(b, 0);
    Tag(b, "WAVE");
    Tag(b, "fmt ");
    Put32(b, 16);
    Put16(b, s.format);
    Put16(b, s.channels);
    Put32(b, s.rate);
    // Bytes per second: 22050 Hz, mono, 16 bits gives 44100.
    Put32(b, s.rate * s.channels * s.bits / 8);
    Put16(b, s.channels * s.bits / 8);
    Put16(b, s.bits);
    if (s.extraChunk) {
        Tag(b, "LIST");
        // The length says 3 but four bytes follow. A parser that forgets the pad byte lands one
        // byte before the data tag and misses it.
        Put32(b, 3);  // odd length: padded to 4
        b.insert(b.end(), {'a', 'b', 'c', 0});
    }
    Tag(b, "data");
    Put32(b, static_cast<uint32_t>(s.data.size()));
    b.insert(b.end(), s.data.begin(), s.data.end());
    if (s.loop) {
        Tag(b, "smpl");
        // Nine header fields of four bytes make 36, and one loop record of six fields adds 24. The
        // 60 must match the puts below.
        Put32(b, 60);
        for (int i = 0; i < 7; ++i) Put32(b, 0);
        Put32(b, 1);  // one loop
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, s.loopStart);
        Put32(b, s.loopEnd);
        Put32(b, 0);
        Put32(b, 0);
    }
    // The RIFF size leaves out its own tag and length field: a 52-byte file stores 44. The copy
    // uses the machine's byte order, which matches the file on little-endian hosts.
    uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);
    return b;
}

Bytes Pcm16(std::initializer_list<int16_t> values) {
    Bytes b;
    // The cast keeps the bit pattern, so -32768 becomes 0x8000 and is stored as 00 80.
    for (int16_t v : values) Put16(b, static_cast<uint16_t>(v));
    return b;
}

TEST(WavFile, DecodesEverySupportedSampleFormat) {
    float half = 0.5f;
    Bytes floatData(8);
    std::memcpy(floatData.data(), &half, 4);
    float minus = -0.25f;
    std::memcpy(floatData.data() + 4, &minus, 4);

    struct Case {
        const char* what;
        WavShape shape;
        std::vector<float> expected;
    };
    // Integer samples are scaled by half their range: 16384 / 32768 is 0.5, and the 24-bit bytes
    // 00 00 C0 are -4194304 / 8388608, or -0.5. Eight-bit samples are centred on 128, so 255
    // becomes 127/128.
    const std::vector<Case> cases = {
        {"8-bit unsigned", {1, 1, 8000, 8, {128, 255, 0}}, {0.0f, 127 / 128.0f, -1.0f}},
        {"16-bit", {1, 1, 22050, 16, Pcm16({0, 16384, -32768})}, {0.0f, 0.5f, -1.0f}},
        {"24-bit", {1, 1, 48000, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}}, {0.5f, -0.5f}},
        {"32-bit float", {3, 1, 44100, 32, floatData}, {0.5f, -0.25f}},
        {"16-bit stereo interleaved",
         {1, 2, 44100, 16, Pcm16({16384, -16384, 0, 8192})},
         {0.5f, -0.5f, 0.0f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = Build(c.shape);
        tb::WavInfo info;
        std::vector<float> samples;
        std::string error;
        ASSERT_TRUE(tb::ParseWav(file.data(), file.size(), info, &samples, &error)) << error;
        EXPECT_EQ(info.channels, c.shape.channels);
        EXPECT_EQ(info.sampleRate, static_cast<int>(c.shape.rate));
        // A frame holds one sample per channel, so the four stereo values make two frames.
        EXPECT_EQ(info.frames, c.expected.size() / c.shape.channels);
        // Stops the test here on a wrong count, since the loop below indexes both vectors.
        ASSERT_EQ(samples.size(), c.expected.size());
        for (size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(samples[i], c.expected[i], 1e-6) << i;
    }
}

TEST(WavFile, ReadsTheLoopMarkerAndSkipsUnknownChunks) {
    WavShape s;
    s.data = Pcm16({1, 2, 3, 4, 5, 6, 7, 8});
    s.loop = true;
    s.loopStart = 2;
    s.loopEnd = 7;
    s.extraChunk = true;
    Bytes file = Build(s);
    tb::WavInfo info;
    std::string error;
    // No sample buffer is passed, yet the frame count and the loop must still be filled in.
    ASSERT_TRUE(tb::ParseWav(file.data(), file.size(), info, nullptr, &error)) << error;
    EXPECT_TRUE(info.hasLoop);
    EXPECT_EQ(info.loopStart, 2u);
    EXPECT_EQ(info.loopEnd, 7u);
    EXPECT_EQ(info.frames, 8u);
    EXPECT_NEAR(info.Duration(), 8.0 / 22050, 1e-12);
}

TEST(WavFile, RefusesDamagedFilesWithAReason) {
    WavShape good;
    good.data = Pcm16({1, 2, 3, 4});
    struct Case {
        const char* what;
        std::function<Bytes()> make;
        const char* reasonContains;
    };
    // Each case starts from a well-formed clip and spoils it in one way, so the reason found can
    // be tied to that damage. The lambdas change copies and leave the shared clip alone.
    const std::vector<Case> cases = {
        {"empty", [] { return Bytes{}; }, "RIFF"},
        {"not a wave",
         [&] {
             Bytes b = Build(good);
             std::memcpy(b.data() + 8, "AVI ", 4);
             return b;
         },
         "RIFF"},
        {"cut short",
         [&] {
             Bytes b = Build(good);
             b.resize(b.size() - 3);
             return b;
         },
         "truncated"},
        {"data longer than the file says",
         [&] {
             Bytes b = Build(good);
             // Turns the length 8 into 255 while the RIFF size stays right, so only the chunk
             // itself runs over.
             b[40] = 0xff;  // data chunk length
             return b;
         },
         "past the end"},
        {"no format chunk",
         [&] {
             Bytes b = Build(good);
             // The chunk keeps its length of 16, so it can be stepped over as unknown and the data
             // is reached with no format known.
             std::memcpy(b.data() + 12, "junk", 4);
             return b;
         },
         "format"},
        {"compressed samples",
         [&] {
             WavShape s = good;
             s.format = 2;
             s.bits = 4;
             return Build(s);
         },
         "unsupported"},
        {"no channels",
         [&] {
             WavShape s = good;
             s.channels = 0;
             return Build(s);
         },
         "channels"},
        {"loop past the data",
         [&] {
             WavShape s = good;
             s.loop = true;
             // The loop end names the last frame played, not the one after it: with eight frames 7
             // is accepted above, and with four frames 4 is one too many.
             s.loopEnd = 4;  // frames 0..3 exist
             return Build(s);
         },
         "loop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = c.make();
        tb::WavInfo info;
        std::vector<float> samples;
        std::string error;
        EXPECT_FALSE(tb::ParseWav(file.data(), file.size(), info, &samples, &error));
        EXPECT_NE(error.find(c.reasonContains), std::string::npos) << error;
    }
}

TEST(WavFile, ReadingAMissingFileIsAnError) {
    test::TempDir dir;
    tb::WavInfo info;
    std::string error;
    EXPECT_FALSE(tb::ReadWavFile(dir.File("nothing.wav"), info, nullptr, &error));
    EXPECT_FALSE(error.empty());

    WavShape s;
    s.data = Pcm16({100, -100});
    Bytes file = Build(s);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read back. Binary mode keeps bytes equal to a newline from being translated.
    std::ofstream(dir.File("two.wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), file.size());
    ASSERT_TRUE(tb::ReadWavFile(dir.File("two.wav"), info, nullptr, &error)) << error;
    EXPECT_EQ(info.frames, 2u);
}

}  // namespace
