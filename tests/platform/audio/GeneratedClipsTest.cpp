// The clips the build synthesised: every sound index the game uses has a
// clip, each is a valid 16-bit mono WAV, audible but not clipped, of a
// sensible length, one-shots start and end on silence, loops join without
// a click, the voices are pitched as their names say, and the synthesiser
// gives the same bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/GeneratedAudio.h"
#include "platform/audio/WavFile.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

fs::path GeneratedDir() {
    return fs::path(TILLBROOK_BINARY_DIR) / "generated" / "audio";
}

std::vector<uint8_t> ReadBytes(const fs::path& file) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(tb::ReadFileBytes(file, bytes)) << file;
    return bytes;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

struct Expected {
    std::string name;
    double minSeconds, maxSeconds;
    bool loop;
};

// Effects by the game's sound index, then the three loops.
std::vector<Expected> ExpectedClips() {
    std::vector<Expected> out;
    for (int index : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 19, 20, 21, 22, 27, 28, 29})
        out.push_back({tb::GeneratedAudio::EffectName(index), 0.05, 3.0, false});
    out.push_back({"sfx_14", 1.5, 6.0, true});  // watering: looped until the can stops
    out.push_back({"music_loop", 16.0, 30.0, true});
    out.push_back({"ambience_loop", 8.0, 40.0, true});
    out.push_back({"rain_loop", 8.0, 40.0, true});
    return out;
}

struct Loaded {
    tb::WavInfo info;
    std::vector<float> samples;
};

Loaded Load(const std::string& name) {
    Loaded clip;
    std::string error;
    EXPECT_TRUE(
        tb::ReadWavFile(tb::GeneratedAudio::ClipFile(name, GeneratedDir()), clip.info, &clip.samples, &error))
        << name << ": " << error;
    return clip;
}

float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

double Rms(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / (to - from)) : 0.0;
}

TEST(GeneratedClips, ManifestListsEveryClipTheGameUsesAndEachFileExists) {
    const std::vector<std::string> listed = tb::GeneratedAudio::ListClips(GeneratedDir());
    ASSERT_FALSE(listed.empty()) << "no manifest in " << GeneratedDir();
    for (const Expected& e : ExpectedClips())
        EXPECT_NE(std::find(listed.begin(), listed.end(), e.name), listed.end())
            << e.name << " is not generated";
    for (const std::string& name : listed)
        EXPECT_TRUE(fs::exists(tb::GeneratedAudio::ClipFile(name, GeneratedDir()))) << name;
}

TEST(GeneratedClips, HeadersAreExactSixteenBitMonoPcm) {
    for (const Expected& e : ExpectedClips()) {
        SCOPED_TRACE(e.name);
        const std::vector<uint8_t> b = ReadBytes(tb::GeneratedAudio::ClipFile(e.name, GeneratedDir()));
        ASSERT_GE(b.size(), 44u);
        EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
        EXPECT_EQ(Le32(b, 4), b.size() - 8);
        EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(Le32(b, 16), 16u);
        EXPECT_EQ(Le16(b, 20), 1);  // PCM
        EXPECT_EQ(Le16(b, 22), 1);  // mono
        EXPECT_EQ(Le32(b, 24), 44100u);
        EXPECT_EQ(Le32(b, 28), 44100u * 2);  // bytes per second
        EXPECT_EQ(Le16(b, 32), 2);           // bytes per frame
        EXPECT_EQ(Le16(b, 34), 16);
        EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
        const uint32_t dataBytes = Le32(b, 40);
        // Loops carry a 68-byte sampler chunk after the data, one-shots nothing.
        EXPECT_EQ(b.size(), 44 + dataBytes + (e.loop ? 68u : 0u));

        tb::WavInfo info;
        std::string error;
        ASSERT_TRUE(tb::ParseWav(b.data(), b.size(), info, nullptr, &error)) << error;
        EXPECT_EQ(info.frames, dataBytes / 2);
        EXPECT_EQ(info.hasLoop, e.loop);
        if (e.loop) {
            EXPECT_EQ(info.loopStart, 0u);
            EXPECT_EQ(info.loopEnd, info.frames - 1);
        }
    }
}

TEST(GeneratedClips, AreAudibleUnclippedCentredAndOfSensibleLength) {
    for (const Expected& e : ExpectedClips()) {
        SCOPED_TRACE(e.name);
        Loaded clip = Load(e.name);
        ASSERT_FALSE(clip.samples.empty());
        const double seconds = clip.info.Duration();
        EXPECT_GE(seconds, e.minSeconds);
        EXPECT_LE(seconds, e.maxSeconds);
        const float peak = Peak(clip.samples);
        EXPECT_GE(peak, 0.5f) << "not normalised";
        EXPECT_LE(peak, 0.95f) << "too close to clipping";
        EXPECT_GE(Rms(clip.samples), 0.03) << "nearly silent";
        double mean = 0;
        for (float s : clip.samples) mean += s;
        EXPECT_LT(std::fabs(mean / clip.samples.size()), 0.005) << "carries a DC offset";
    }
}

TEST(GeneratedClips, OneShotsStartAndEndOnSilence) {
    for (const Expected& e : ExpectedClips()) {
        if (e.loop) continue;
        SCOPED_TRACE(e.name);
        Loaded clip = Load(e.name);
        ASSERT_GT(clip.samples.size(), 10u);
        EXPECT_LT(std::fabs(clip.samples.front()), 0.01f);
        EXPECT_LT(std::fabs(clip.samples.back()), 0.01f);
        // The end is a fade, not a cut: the last 5 ms are far below the peak.
        EXPECT_LT(Peak(clip.samples, clip.samples.size() - 220), 0.05f * Peak(clip.samples));
    }
}

TEST(GeneratedClips, LoopsJoinWithoutAClickOrALevelJump) {
    for (const Expected& e : ExpectedClips()) {
        if (!e.loop) continue;
        SCOPED_TRACE(e.name);
        Loaded clip = Load(e.name);
        const std::vector<float>& s = clip.samples;
        ASSERT_GT(s.size(), 44100u);
        // The step across the seam is no larger than the roughest steps
        // inside the clip (a click would be many times larger).
        std::vector<float> steps;
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
        const float roughStep = steps[steps.size() * 999 / 1000];
        EXPECT_LE(std::fabs(s.front() - s.back()), roughStep);
        // The level changes across the seam no more than between any two
        // neighbouring 50 ms stretches inside (a fade at either end of the
        // clip would make the seam the largest change by far).
        const size_t w = 2205;
        auto change = [](double a, double b) { return std::max(a, b) / std::max(1e-9, std::min(a, b)); };
        double largestInside = 0;
        for (size_t end = s.size() - w; end >= 2 * w; end -= w)
            largestInside =
                std::max(largestInside, change(Rms(s, end - 2 * w, end - w), Rms(s, end - w, end)));
        EXPECT_LE(change(Rms(s, s.size() - w), Rms(s, 0, w)), largestInside);
    }
}

// Fundamental of the loudest 40 ms by normalised autocorrelation.
double PitchHz(const std::vector<float>& s, double lowHz, double highHz) {
    const size_t w = 1764;
    size_t best = 0;
    double bestEnergy = -1;
    for (size_t i = 0; i + w < s.size(); i += w / 4) {
        double e = Rms(s, i, i + w);
        if (e > bestEnergy) bestEnergy = e, best = i;
    }
    int bestLag = 0;
    double bestCorr = -2;
    for (int lag = int(44100 / highHz); lag <= int(44100 / lowHz); ++lag) {
        double c = 0, n1 = 0, n2 = 0;
        for (size_t j = 0; j < w && best + j + lag < s.size(); ++j) {
            c += s[best + j] * s[best + j + lag];
            n1 += s[best + j] * s[best + j];
            n2 += s[best + j + lag] * s[best + j + lag];
        }
        c /= std::sqrt(n1 * n2) + 1e-12;
        if (c > bestCorr) bestCorr = c, bestLag = lag;
    }
    return 44100.0 / bestLag;
}

TEST(GeneratedClips, AnimalVoicesArePitchedAsTheyShouldBe) {
    const double moo = PitchHz(Load("sfx_19").samples, 50, 900);
    EXPECT_GT(moo, 80.0);
    EXPECT_LT(moo, 140.0);
    std::vector<double> hens;
    for (const char* name : {"sfx_15", "sfx_16", "sfx_17"}) {
        double hz = PitchHz(Load(name).samples, 50, 900);
        EXPECT_GT(hz, 300.0) << name;
        EXPECT_LT(hz, 800.0) << name;
        hens.push_back(hz);
    }
    // Three different hens, not one clip three times.
    for (size_t i = 0; i < hens.size(); ++i)
        for (size_t j = i + 1; j < hens.size(); ++j) EXPECT_GT(std::fabs(hens[i] - hens[j]), 0.05 * hens[i]);
}

TEST(GeneratedClips, SynthesiserIsReproducible) {
    const fs::path tool = fs::path(TILLBROOK_BINARY_DIR) / "bin" / "tb_synth";
    if (!fs::exists(tool)) GTEST_SKIP() << "no synthesiser at " << tool;
    test::TempDir dir;
    const std::string command = "\"" + tool.string() + "\" \"" + dir.Path().string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const std::string& name : tb::GeneratedAudio::ListClips(GeneratedDir()))
        EXPECT_EQ(ReadBytes(tb::GeneratedAudio::ClipFile(name, dir.Path())),
                  ReadBytes(tb::GeneratedAudio::ClipFile(name, GeneratedDir())))
            << name << " differs between runs";
}

}  // namespace
