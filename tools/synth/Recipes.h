// The clips the synthesiser knows how to make, by file name (without
// ".wav"). Effects are named after the game's sound index ("sfx_05");
// the loops are "music_loop", "ambience_loop" and "rain_loop".
#pragma once
#include <string>
#include <vector>

#include "Dsp.h"

namespace synth {

struct Clip {
    Buffer samples;
    bool loop = false;  // written with a loop marker; the seam is continuous
};

using Recipe = Clip (*)();

struct RecipeEntry {
    std::string name;
    Recipe make;
};

const std::vector<RecipeEntry>& AllRecipes();

// Final steps shared by the recipes.
Clip FinishOneShot(Buffer samples, float peak);
Clip FinishLoop(Buffer samples, float peak);

// Interface sounds (UiSounds.cpp)
Clip UiClick();
Clip CloseWhoosh();
Clip OpenWhoosh();
Clip PurchaseChime();
Clip CurrencyShimmer();
Clip PickupBloop();
Clip CoinTick();
Clip LevelUpFanfare();

// Farm sounds (FarmSounds.cpp, AnimalSounds.cpp)
Clip UnlockPop();
Clip MachineClank();
Clip SoilDig();
Clip SoilRustle();
Clip SoilScoop();
Clip WateringPour();
Clip HenCluck1();
Clip HenCluck2();
Clip HenCluck3();
Clip CowMoo();

// Reward sounds (RewardSounds.cpp)
Clip CoinsJingle();
Clip WheelRatchet();
Clip ChaChing();

// Loops (Music.cpp, Nature.cpp)
Clip MusicLoop();
Clip AmbienceLoop();
Clip RainLoop();

}  // namespace synth
