// The game's sounds on the silent device, which records what would be heard.
#include <gtest/gtest.h>

#include "app/Game.h"
#include "core/PlayerPrefSave.h"
#include "core/data/CatalogueLoader.h"
#include "platform/audio/AudioSource.h"
#include "platform/clock/FakeClock.h"
#include "platform/store/MemoryStore.h"
#include "ui/AudioManager.h"

namespace {

// Each test boots a whole Game on its own store and clock, steps game time and reads the state of
// the audio sources. The game is given pointers to the store, clock and catalogue, so it is
// declared last and is destroyed before them.
struct AudioManagerTest : ::testing::Test {
    tb::MemoryStore store;
    tb::FakeClock clock;
    Catalogue catalogue;
    std::unique_ptr<Game> game;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadCatalogue(std::filesystem::path(TILLBROOK_ASSET_DIR) / "data", catalogue, error)) << error;
        game = std::make_unique<Game>(GameOptions{&store, &clock, 7, &catalogue});
        ASSERT_NE(AudioManager::instance, nullptr);
    }
    AudioManager& audio() { return *AudioManager::instance; }
};

TEST_F(AudioManagerTest, FreshInstallPlaysAtTheDefaultVolumesAfterThreeSilentSeconds) {
    game->Frames(1);
    // The sources already play during the silent seconds. Only their mute flag keeps them quiet.
    EXPECT_TRUE(audio().sourceMusic->IsPlaying());
    EXPECT_TRUE(audio().sourceNature->IsPlaying());
    EXPECT_FLOAT_EQ(audio().sourceMusic->Volume(), 0.5f);
    EXPECT_FLOAT_EQ(audio().sourceSound->Volume(), 1.0f);
    EXPECT_TRUE(audio().sourceMusic->Mute());
    EXPECT_TRUE(audio().sourceSound->Mute());
    game->Seconds(2.9);
    EXPECT_TRUE(audio().sourceNature->Mute());
    // One frame plus 2.9 s falls just short of three seconds, and 0.2 s more crosses it.
    game->Seconds(0.2);
    EXPECT_FALSE(audio().sourceMusic->Mute());
    EXPECT_FALSE(audio().sourceSound->Mute());
    EXPECT_FALSE(audio().sourceNature->Mute());
}

TEST_F(AudioManagerTest, EffectsPlayByIndexAndMissingIndicesPlayNothing) {
    game->Frames(1);
    audio().PlaySound(2);
    ASSERT_TRUE(audio().sourceSound->LastPlay().has_value());
    EXPECT_EQ(audio().sourceSound->LastPlay()->clip.Name(), "sfx_02");
    EXPECT_TRUE(audio().sourceSound->LastPlay()->oneShot);
    // Compares the number of plays, since the last clip would stay sfx_02 whether or not a missing
    // index was ignored.
    const int before = audio().sourceSound->PlayCount();
    for (int missing : {0, 1, 12, 13, 99, -1}) audio().PlaySound(missing);
    EXPECT_EQ(audio().sourceSound->PlayCount(), before);

    audio().PlayRandomSound({9, 10, 11});
    const std::string name = audio().sourceSound->LastPlay()->clip.Name();
    EXPECT_TRUE(name == "sfx_09" || name == "sfx_10" || name == "sfx_11") << name;
    audio().StopSound();
    EXPECT_FALSE(audio().sourceSound->IsPlaying());
}

TEST_F(AudioManagerTest, SavedVolumesApplyWhenChanged) {
    game->Frames(1);
    PlayerPrefSave::SetSound(0);
    audio().OnChangeVolumeSound();
    // The sound setting governs the nature source as well as the effects. Music is still unchanged
    // here, so the zero on nature can only come from the sound setting.
    EXPECT_FLOAT_EQ(audio().sourceSound->Volume(), 0.0f);
    EXPECT_FLOAT_EQ(audio().sourceNature->Volume(), 0.0f);
    PlayerPrefSave::SetMusic(0);
    audio().OnChangeVolumeMusic();
    EXPECT_FLOAT_EQ(audio().sourceMusic->Volume(), 0.0f);
}

}  // namespace
