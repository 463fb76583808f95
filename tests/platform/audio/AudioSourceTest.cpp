// Sources on the silent backend: what a game test relies on to assert what
// would have been heard. One-shots are recorded and end after their length,
// loops run until stopped, volume and mute apply to everything playing,
// busy voices give way to the newest one-shot, missing clips play nothing
// and are reported once.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/GeneratedAudio.h"
#include "platform/base/Log.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Plays clips through AudioSource on a headless AudioDevice and asserts on the state and the play
// record that the source exposes. Time is moved on by calling device.Update with seconds instead
// of sleeping, so lengths and voice takeover can be checked exactly and quickly. The fixture loads
// a short clip, a long one and a loop from the build's generated audio, and most tests set up
// their own sources on its device. WarnCapture swaps the log sink for a scope where a test counts
// warnings.
fs::path Generated(const std::string& name) {
    return tb::GeneratedAudio::ClipFile(name, fs::path(TILLBROOK_BINARY_DIR) / "generated" / "audio");
}

// Collects log lines of level Warn and above while it lives, then puts the previous sink back. The
// sink holds a pointer to this object, so it must stay where it was built and must not be copied
// or moved.
struct WarnCapture {
    std::vector<std::string> lines;
    tb::Log::Sink previous;
    WarnCapture() {
        previous = tb::Log::SetSink([this](tb::LogLevel level, std::string_view text) {
            if (level >= tb::LogLevel::Warn) lines.emplace_back(text);
        });
    }
    ~WarnCapture() { tb::Log::SetSink(previous); }
};

class SilentAudio : public ::testing::Test {
protected:
    // Must be declared before the clips: members are initialised in order, and the clips below are
    // loaded through it.
    tb::AudioDevice device{tb::AudioDeviceOptions{.headless = true}};
    tb::AudioClip click = device.LoadClip(Generated("sfx_02"));      // 0.08 s
    tb::AudioClip chime = device.LoadClip(Generated("sfx_05"));      // about 2 s
    tb::AudioClip music = device.LoadClip(Generated("music_loop"));  // loop

    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs with
    // an empty clip.
    void SetUp() override { ASSERT_TRUE(click && chime && music) << "generated clips missing"; }
};

TEST_F(SilentAudio, HeadlessDeviceIsSilentAndLoadsClipsWithTheirLength) {
    EXPECT_EQ(device.Kind(), tb::AudioBackendKind::Null);
    EXPECT_TRUE(device.IsSilent());
    EXPECT_EQ(device.DriverName(), "null");
    EXPECT_EQ(click.Name(), "sfx_02");
    EXPECT_GT(chime.Duration(), click.Duration());
    EXPECT_FALSE(click.IsLoop());
    EXPECT_TRUE(music.IsLoop());
    EXPECT_EQ(device.LoadClip(Generated("sfx_02")), click) << "the same file loads as the same clip";
}

TEST_F(SilentAudio, OneShotIsRecordedAndEndsAfterItsLength) {
    tb::AudioSource effects(device);
    EXPECT_FALSE(effects.LastPlay().has_value());
    effects.PlayOneShot(chime, 0.4f);
    ASSERT_TRUE(effects.LastPlay().has_value());
    EXPECT_EQ(effects.LastPlay()->clip, chime);
    EXPECT_FLOAT_EQ(effects.LastPlay()->volumeScale, 0.4f);
    EXPECT_TRUE(effects.LastPlay()->oneShot);
    EXPECT_EQ(effects.PlayCount(), 1);
    EXPECT_TRUE(effects.IsPlaying());
    EXPECT_FALSE(effects.IsClipPlaying()) << "a one-shot is not the source's own clip";

    // The steps add up: 0.9 of the length leaves the sound playing, and another 0.2 brings the
    // total to 1.1 and past the end.
    device.Update(chime.Duration() * 0.9);
    EXPECT_TRUE(effects.IsPlaying());
    device.Update(chime.Duration() * 0.2);
    EXPECT_FALSE(effects.IsPlaying());
    EXPECT_EQ(effects.LastPlay()->clip, chime) << "the record outlives the sound";
}

TEST_F(SilentAudio, VolumeScaleAndSourceVolumeAreClamped) {
    tb::AudioSource effects(device);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float in, out;
    };
    // Both values are held to 0..1. NaN needs its own care because comparisons with it are false,
    // so a plain clamp would let it through; here it must become 0.
    for (Case c : {Case{-1.0f, 0.0f}, Case{0.25f, 0.25f}, Case{3.0f, 1.0f}, Case{nan, 0.0f}}) {
        SCOPED_TRACE(c.in);
        effects.SetVolume(c.in);
        EXPECT_FLOAT_EQ(effects.Volume(), c.out);
        effects.PlayOneShot(click, c.in);
        // The record holds the scale alone, not multiplied by the source volume: with both at 0.25
        // it reads 0.25, not 0.0625.
        EXPECT_FLOAT_EQ(effects.LastPlay()->volumeScale, c.out);
    }
}

TEST_F(SilentAudio, LoopPlaysUntilStoppedAndMuteKeepsItRunning) {
    tb::AudioSource nature(device);
    nature.Play(music, true);
    EXPECT_EQ(nature.Clip(), music);
    EXPECT_TRUE(nature.Loop());
    EXPECT_TRUE(nature.LastPlay()->loop);
    EXPECT_FALSE(nature.LastPlay()->oneShot);
    device.Update(music.Duration() * 3);
    EXPECT_TRUE(nature.IsClipPlaying());

    nature.SetMute(true);
    EXPECT_TRUE(nature.Mute());
    EXPECT_TRUE(nature.IsPlaying()) << "muting silences, it does not stop";
    nature.SetMute(false);

    nature.Stop();
    EXPECT_FALSE(nature.IsPlaying());
    nature.Play();  // the clip is kept: Play starts it again
    EXPECT_TRUE(nature.IsClipPlaying());
    // Only the two Play calls count; muting and unmuting do not start a new play.
    EXPECT_EQ(nature.PlayCount(), 2);
}

TEST_F(SilentAudio, NonLoopingClipEndsAndStopEndsOneShotsToo) {
    tb::AudioSource source(device);
    source.Play(chime, false);
    source.PlayOneShot(click);
    device.Update(chime.Duration() + 0.01);
    EXPECT_FALSE(source.IsPlaying());

    source.Play(music, true);
    source.PlayOneShot(chime);
    // No time has passed since the loop and the chime began, so neither can have ended by itself
    // and only Stop explains the silence.
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(source.IsClipPlaying());
}

TEST_F(SilentAudio, NewestOneShotTakesTheOldestVoiceWhenAllAreBusy) {
    // Two voices: the chime takes one, the first click the other, and the second click finds both
    // busy and replaces the chime.
    tb::AudioSource source(device, 2);
    source.PlayOneShot(chime);  // oldest: will be cut
    // Gives the chime an earlier start than the clicks, so which voice is oldest is clear.
    device.Update(0.01);
    source.PlayOneShot(click);
    source.PlayOneShot(click);  // both voices now hold clicks
    // Long enough for both clicks (0.08 s) but not for the chime (about 2 s), so a chime that had
    // kept its voice would still be playing.
    device.Update(click.Duration() + 0.01);
    EXPECT_FALSE(source.IsPlaying()) << "the chime should have given way";
    // A sound that was cut off still counts as played.
    EXPECT_EQ(source.PlayCount(), 3);

    // A free voice is preferred over cutting a playing one.
    source.PlayOneShot(chime);
    source.PlayOneShot(click);
    // Both voices were free, so the chime and the click got one each; once the click is over, only
    // the chime can keep the source playing.
    device.Update(click.Duration() + 0.01);
    EXPECT_TRUE(source.IsPlaying()) << "the chime kept its voice";
}

TEST_F(SilentAudio, SourcesDoNotShareVoices) {
    // With one voice each, a shared pool would show up: the click or b.Stop would end the chime on
    // a.
    tb::AudioSource a(device, 1), b(device, 1);
    a.PlayOneShot(chime);
    b.PlayOneShot(click);
    b.Stop();
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_FALSE(b.IsPlaying());
}

TEST_F(SilentAudio, EmptyClipPlaysNothingAndIsNotRecorded) {
    tb::AudioSource source(device);
    source.PlayOneShot(tb::AudioClip{});
    EXPECT_EQ(source.PlayCount(), 0);
    EXPECT_FALSE(source.IsPlaying());

    source.Play(music, true);
    source.SetClip(tb::AudioClip{});
    source.Play();  // no clip: stops the old one
    EXPECT_FALSE(source.IsPlaying());
    // Still 1 from the music: a Play without a clip stops the source but is not counted.
    EXPECT_EQ(source.PlayCount(), 1);
}

TEST_F(SilentAudio, MissingOrBrokenClipIsReportedOnceAndPlaysNothing) {
    test::TempDir dir;
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // clip is loaded.
    std::ofstream(dir.File("broken.wav")) << "not a wave";
    for (const char* file : {"missing.wav", "broken.wav"}) {
        SCOPED_TRACE(file);
        // Made anew for each file, so the count starts at zero and covers both loads that follow.
        WarnCapture log;
        tb::AudioClip a = device.LoadClip(dir.File(file));
        // Loading the same path again must fail without a second warning.
        tb::AudioClip b = device.LoadClip(dir.File(file));
        EXPECT_FALSE(a);
        EXPECT_FALSE(b);
        EXPECT_EQ(a.Name(), "");
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(file), std::string::npos) << log.lines[0];
        tb::AudioSource source(device);
        source.PlayOneShot(a);
        EXPECT_FALSE(source.IsPlaying());
    }
}

TEST_F(SilentAudio, ClipOfAnotherDeviceIsNotPlayed) {
    tb::AudioDevice other(tb::AudioDeviceOptions{.headless = true});
    tb::AudioSource source(other);
    WarnCapture log;
    // click was loaded by the fixture's device, not by the one this source belongs to; the play is
    // refused with one warning and leaves no record.
    source.PlayOneShot(click);
    EXPECT_EQ(source.PlayCount(), 0);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(SilentAudioLifetime, SourcesAndClipsMayOutliveTheirDevice) {
    // Held by pointer so that the device can be destroyed while the clip and the source are still
    // in use.
    auto device = std::make_unique<tb::AudioDevice>(tb::AudioDeviceOptions{.headless = true});
    tb::AudioClip clip = device->LoadClip(Generated("music_loop"));
    tb::AudioSource source(*device);
    device.reset();
    source.Play(clip, true);
    EXPECT_TRUE(source.IsPlaying());
    // Playback must follow the move: the new source is the one that stops the loop, even with the
    // device gone.
    tb::AudioSource moved = std::move(source);
    moved.Stop();
    EXPECT_FALSE(moved.IsPlaying());
}

}  // namespace
