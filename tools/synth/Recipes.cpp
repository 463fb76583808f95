// The table of clips and the finishing steps every clip goes through.
#include "Recipes.h"

namespace synth {

const std::vector<RecipeEntry>& AllRecipes() {
    static const std::vector<RecipeEntry> table = {
        {"sfx_02", UiClick},
        {"sfx_03", CloseWhoosh},
        {"sfx_04", OpenWhoosh},
        {"sfx_05", PurchaseChime},
        {"sfx_06", UnlockPop},
        {"sfx_07", MachineClank},
        {"sfx_08", CurrencyShimmer},
        {"sfx_09", SoilDig},
        {"sfx_10", SoilRustle},
        {"sfx_11", SoilScoop},
        {"sfx_14", WateringPour},
        {"sfx_15", HenCluck1},
        {"sfx_16", HenCluck2},
        {"sfx_17", HenCluck3},
        {"sfx_19", CowMoo},
        {"sfx_20", PickupBloop},
        {"sfx_21", CoinTick},
        {"sfx_22", LevelUpFanfare},
        {"sfx_27", CoinsJingle},
        {"sfx_28", WheelRatchet},
        {"sfx_29", ChaChing},
        {"music_loop", MusicLoop},
        {"ambience_loop", AmbienceLoop},
        {"rain_loop", RainLoop},
    };
    return table;
}

Clip FinishOneShot(Buffer samples, float peak) {
    RemoveDc(samples);
    // Cut the tail once it is 50 dB down and taper the last 40 ms, so a
    // clip is as long as it is audible and ends on silence.
    TrimTail(samples, 0.003f, 0.04);
    DeclickEdges(samples, 0.0004, 0.04);
    Normalise(samples, peak);
    return Clip{std::move(samples), false};
}

Clip FinishLoop(Buffer samples, float peak) {
    RemoveMean(samples);
    Normalise(samples, peak);
    return Clip{std::move(samples), true};
}

}  // namespace synth
