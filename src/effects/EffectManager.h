// The one place that puts visual feedback on screen: particle bursts in
// the farm, product and currency icons flying onto the heads-up display,
// "+1" texts, reward texts, homing coin streams and the jumping coin of a
// purchase. Every effect is a copy of a template taken from the object pool
// and goes back by being deactivated: by a timer, at the end of its tween,
// or by the motion component flying it. Effects never change game state.
//
// Callers test the spawner first:
//   if (EffectManager::instance) EffectManager::instance->SpawnFxProduct(idProduct, tile);
#pragma once
#include <glm/vec3.hpp>

#include <string>
#include <vector>

#include "effects/EffectSpace.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class UIParticleHoming;

class EffectManager : public tb::Component {
    TB_COMPONENT(EffectManager)
public:
    static EffectManager* instance;

    // General effects by listFx index.
    static constexpr int kFxUnlock = 0;    // a facility unlocked, a decoration appearing
    static constexpr int kFxFeed = 1;      // animal feed
    static constexpr int kFxPaid = 2;      // a customer who has paid
    static constexpr int kFxGaveUp = 3;    // a customer who gave up waiting
    static constexpr int kFxRefused = 4;   // a customer refused at the counter
    static constexpr double kFxSeconds = 3.0;
    static constexpr double kFeedSeconds = 5.0;
    static constexpr int kSoundProductOnUI = 20;
    // "5 units above" in a world of metres with a 1.8 m farmer: the count
    // starts a little above head height over the harvested tile, where it
    // is not hidden by the avatar or the crop and still reads as "this tile".
    static constexpr float kTxtCountLift = 1.6f;
    // Height of a purchase coin's hop: about the farmer's height, a clear
    // arc from the avatar to the lot under the follow camera.
    static constexpr float kGoldJumpPower = 1.8f;

    tb::Handle<tb::GameObject> fxProduct;      // product burst (carries a ParticleFlyUI)
    tb::Handle<tb::GameObject> fxGem;          // gem burst (the same flyer)
    tb::Handle<tb::GameObject> fxProductOnUi;  // product icon flying to the storage badge
    tb::Handle<tb::GameObject> fxExpOnUi;      // star flying to the experience icon
    tb::Handle<tb::GameObject> fxGemOnUi;      // gem flying to the gem icon
    tb::Handle<tb::GameObject> fxtxtCount;     // floating "+N" in the farm
    tb::Handle<tb::GameObject> fxRewardUI;     // reward text: first child the text, second the icon
    std::vector<std::string> icon{"gold", "exp_star", "gem"};  // reward icons: 0 gold, 1 experience, 2 gem
    tb::Handle<tb::GameObject> fxGold;         // the coin of a purchase
    tb::Handle<UIParticleHoming> goldFxUI, expFxUI, gemFxUI;  // made on the main canvas when missing
    std::vector<tb::Handle<tb::GameObject>> listFx;  // general effects (kFx...)

    // Product burst at `target`, then SpawnFxExpOnUI and SpawnFxTxtCount at its position.
    void SpawnFxProduct(int idProduct, tb::GameObject& target);
    // Gem burst at `target`, then SpawnFxExpOnUI and SpawnFxTxtCount at its position.
    void SpawnFxGem(tb::GameObject& target);
    // The product's icon flies from `pos` to the storage badge (shown at once); sound 20.
    void SpawnFxProductOnUI(glm::vec3 pos, int idProduct);
    void SpawnFxExpOnUI(glm::vec3 pos);
    void SpawnFxGemOnUI(glm::vec3 pos);
    // "+1" rising from above `pos`.
    void SpawnFxTxtCount(glm::vec3 pos);
    // One coin hops from one object to the other in `timeMove` seconds.
    void SpawnGold(tb::GameObject& posStart, tb::GameObject& posEnd, float timeMove);
    // min(_total, 200) homing particles: type 0 gold, 1 experience, any other gems.
    void SpawnIncomeUI(int type, int _total);
    // "+amount" with its icon at the canvas centre, flying to the icon of
    // `type` (0 gold, 1 experience, 2 gem). isDeco writes three decimals.
    void SpawnIncomeTextUI(int type, double _total, bool isDeco);
    // listFx[id] at `pos` under `parent` (none: under the spawner), for 3 s.
    void SpawnFx(int id, glm::vec3 pos, tb::GameObject* parent = nullptr);
    // A burst of `count` pieces of the product's feed model at `pos`, for 5 s.
    void SpawnFxAnimalFeed(int idFood, glm::vec3 pos, int count);

    // The homing emitter SpawnIncomeUI uses for a type (made when missing).
    UIParticleHoming* IncomeEmitter(int type);
    // The reward text shown for an amount.
    static std::string RewardText(double total, bool isDeco);

    void Awake() override;
    void OnDestroy() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    tb::GameObject* Take(const tb::Handle<tb::GameObject>& templateObject);
    tb::GameObject* SpawnOnUI(const tb::Handle<tb::GameObject>& templateObject, glm::vec3 pos, FlyTarget target);
    void DeactivateLater(tb::GameObject& copy, double seconds);
};
