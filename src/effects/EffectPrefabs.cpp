/*
 * Builds the effect manager in code together with the templates it copies, all inactive children
 * of its object. Small helpers fill the particle settings, attach emitters and create hidden
 * objects; one builder per effect combines them, and BuildEffectManager stores the results in the
 * manager's handles. Nothing is played here. The manager later finds parts of a copy by component
 * type, child position or list index, so the structure made here and the lookups in EffectManager
 * have to change together.
 */
#include "effects/EffectPrefabs.h"

#include "effects/EffectManager.h"
#include "effects/FxTxtCountFly.h"
#include "effects/ItemFlyOnUI.h"
#include "effects/ParticleFlyUI.h"
#include "effects/ProjectedText.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/view/MeshRenderer.h"
#include "platform/view/ParticleEmitter.h"

namespace {

// The house palette (assets/models/palette.json, docs/style.md).
const glm::vec4 kGold = tb::ColorFromHex(0xf5c242);
const glm::vec4 kGoldLight = tb::ColorFromHex(0xffe9a8);
const glm::vec4 kLeaf = tb::ColorFromHex(0x7fb54a);
const glm::vec4 kCream = tb::ColorFromHex(0xf6e7c8);
const glm::vec4 kWhite = tb::ColorFromHex(0xfbf7ef);
const glm::vec4 kRoof = tb::ColorFromHex(0xd9654b);
const glm::vec4 kWater = tb::ColorFromHex(0x7cc6d9);
const glm::vec4 kStone = tb::ColorFromHex(0xb9ad9a);
const glm::vec4 kInk = tb::ColorFromHex(0x3a2e28);

// Keeps the colour and drops only the alpha, so a particle fading towards it keeps its hue; fading
// to an all-zero colour would darken it on the way.
glm::vec4 Clear(const glm::vec4& c) { return {c.r, c.g, c.b, 0.0f}; }

// One burst at the start of the timeline; the rest is tuned per look.
tb::ParticleSettings Burst(int count, float lifeMin, float lifeMax, float speedMin, float speedMax, float sizeStart,
                           float sizeEnd, float spread) {
    tb::ParticleSettings s;
    // Small bursts still get room for 8 particles: a count of 4 gives 8, a count of 26 gives 26.
    s.maxParticles = std::max(count, 8);
    s.bursts = {{0.0f, count}};
    s.lifetimeMin = lifeMin;
    s.lifetimeMax = lifeMax;
    s.speedMin = speedMin;
    s.speedMax = speedMax;
    s.sizeStart = sizeStart;
    s.sizeEnd = sizeEnd;
    s.spreadDegrees = spread;
    // All particles start at time 0, so the timeline ends when the longest-lived one does: lives
    // of 0.55 to 0.85 seconds give a duration of 0.85.
    s.duration = lifeMax;
    return s;
}

tb::ParticleEmitter& AddEmitter(tb::GameObject& object, tb::ParticleLook look, const tb::ParticleSettings& s,
                                const std::string& model = "") {
    auto& e = object.AddComponent<tb::ParticleEmitter>(s);
    e.look = look;
    e.modelName = model;
    return e;
}

// Tumbling pieces: spin about a random axis.
tb::ParticleSettings& Tumble(tb::ParticleSettings& s, float minDeg, float maxDeg) {
    // Changes the caller's settings in place and returns them, which lets the call sit inside the
    // AddEmitter argument.
    s.spinMin = minDeg;
    s.spinMax = maxDeg;
    return s;
}

// Inactive from the start, so the template itself never shows as an effect in the farm; the
// manager works with copies of it.
tb::GameObject& Template(tb::GameObject& parent, const char* name) {
    tb::GameObject& t = parent.CreateChild(name);
    t.SetActive(false);
    return t;
}

// Shards in one colour and white-gold sparkles: the common part of a burst.
void AddShardsAndSparkles(tb::GameObject& root, const glm::vec4& shardColor, const glm::vec4& sparkColor,
                          ParticleFlyUI* flyer) {
    tb::GameObject& shards = root.CreateChild("Shards");
    tb::ParticleSettings s = Burst(14, 0.55f, 0.85f, 3.5f, 6.0f, 0.24f, 0.06f, 55.0f);
    s.gravity = {0.0f, -12.0f, 0.0f};
    // The same colour at both ends means no fade; the shards vanish by shrinking from 0.24 to 0.06
    // until their life ends.
    s.colorOverLife = {{0.0f, shardColor}, {1.0f, shardColor}};
    auto& shardEmitter = AddEmitter(shards, tb::ParticleLook::Shard, Tumble(s, 240.0f, 600.0f));
    // The flyer gets the shard emitter and not the sparkles, so the sparkles keep the colour
    // chosen here.
    if (flyer) flyer->m_tint = &shardEmitter;

    tb::GameObject& sparks = root.CreateChild("Sparkles");
    tb::ParticleSettings d = Burst(16, 0.3f, 0.55f, 2.5f, 5.0f, 0.45f, 0.0f, 90.0f);
    d.gravity = {0.0f, -1.5f, 0.0f};
    d.drag = 2.5f;
    d.shapeRadius = 0.15f;
    // White flash first, the spark colour at 40 percent of life, then transparent. A sparkle
    // living 0.5 seconds reaches its colour after 0.2.
    d.colorOverLife = {{0.0f, kWhite}, {0.4f, sparkColor}, {1.0f, Clear(sparkColor)}};
    AddEmitter(sparks, tb::ParticleLook::Disc, d);
}

// A harvest burst: a few tiny copies of the product hop out of the tile,
// with shards in its colour and a flash of sparkles. The pieces carry the
// flyer that sends the product to the storage badge.
void BuildBurst(tb::GameObject& root, const std::string& pieceModel, float pieceSize, const glm::vec4& shardColor,
                const glm::vec4& sparkColor) {
    // Pieces shrink to 70 percent over their life: a size of 0.9 ends at 0.63.
    tb::ParticleSettings s = Burst(4, 0.75f, 0.95f, 3.8f, 5.0f, pieceSize, pieceSize * 0.7f, 28.0f);
    s.gravity = {0.0f, -9.8f, 0.0f};
    s.colorOverLife = {{0.0f, glm::vec4(1.0f)}, {1.0f, glm::vec4(1.0f)}};
    auto& pieces = AddEmitter(root, tb::ParticleLook::Model, Tumble(s, 90.0f, 300.0f), pieceModel);
    // With no model name there is nothing for the Model look to draw, so the pieces become shards.
    if (pieceModel.empty()) pieces.look = tb::ParticleLook::Shard;
    auto& flyer = root.AddComponent<ParticleFlyUI>();
    // The flyer has to know the emitter of the pieces on the root, as the shards and sparkles have
    // emitters of their own on child objects.
    flyer.m_system = &pieces;
    AddShardsAndSparkles(root, shardColor, sparkColor, &flyer);
}

// An interface icon that flies to the display.
tb::GameObject& BuildIconFly(tb::GameObject& parent, const char* name, const std::string& sprite, float size) {
    // Built under the manager like the farm templates; SpawnOnUI moves each copy onto the
    // interface when it is used.
    tb::GameObject& t = tb::CreateUiObject(parent, name);
    t.SetActive(false);
    tb::RectTransform& rect = tb::RectOf(t);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // Both anchors sit at one point, so the size delta is the full size in canvas units.
    rect.SetSizeDelta({size, size});
    auto& image = t.AddComponent<tb::Image>();
    image.sprite = sprite;
    image.preserveAspect = true;
    // The icon crosses the display while the player may be tapping it, so it must not catch the
    // input.
    image.raycastTarget = false;
    t.AddComponent<ItemFlyOnUI>();
    return t;
}

// The text has to be created before the icon: SpawnIncomeTextUI takes child 0 as the label and
// child 1 as the picture.
tb::GameObject& BuildRewardText(tb::GameObject& parent) {
    tb::GameObject& t = tb::CreateUiObject(parent, "FxRewardUI");
    t.SetActive(false);
    tb::RectTransform& rect = tb::RectOf(t);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetSizeDelta({640.0f, 170.0f});

    tb::GameObject& label = tb::CreateUiObject(t, "Text");
    tb::RectTransform& labelRect = tb::RectOf(label);
    labelRect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    labelRect.SetPivot({0.0f, 0.5f});
    // Stretched to the parent's 640 minus 170, the label is 470 wide. The pivot at its left edge
    // leaves the free strip on the right, where the 160 wide icon fits with a gap of 10.
    labelRect.SetSizeDelta({-170.0f, 0.0f});
    labelRect.SetAnchoredPosition({0.0f, 0.0f});
    auto& text = label.AddComponent<tb::Text>();
    text.font = "Bold Outline";
    text.fontSize = 88.0f;
    text.alignment = tb::TextAnchor::MiddleRight;
    text.wrap = false;
    // Long amounts shrink to stay on their one line, from 88 down to no less than 40.
    text.bestFit = true;
    text.bestFitMinSize = 40.0f;
    text.bestFitMaxSize = 88.0f;
    text.color = kWhite;
    text.outlineColor = kInk;
    text.outlineWidth = 6.0f;

    tb::GameObject& picture = tb::CreateUiObject(t, "Icon");
    tb::RectTransform& pictureRect = tb::RectOf(picture);
    pictureRect.SetAnchors({1.0f, 0.5f}, {1.0f, 0.5f});
    pictureRect.SetPivot({1.0f, 0.5f});
    pictureRect.SetSizeDelta({160.0f, 160.0f});
    auto& image = picture.AddComponent<tb::Image>();
    // A starting picture only; SpawnIncomeTextUI replaces it for each reward type that has an
    // icon.
    image.sprite = "gold";
    image.preserveAspect = true;
    image.raycastTarget = false;
    return t;
}

tb::GameObject& BuildTxtCount(tb::GameObject& parent) {
    tb::GameObject& t = Template(parent, "FxTxtCount");
    auto& fly = t.AddComponent<FxTxtCountFly>();
    tb::GameObject& label = t.CreateChild("Text");
    auto& text = label.AddComponent<ProjectedText>();
    text.text = "+1";
    text.fontSize = 76.0f;
    // The flyer sits on the root and the text on its child, so it is given the text here. The "+1"
    // agrees with the total of 1 set by SpawnFxTxtCount.
    fly.txtCount = &text;
    return t;
}

tb::GameObject& BuildUnlockFx(tb::GameObject& parent) {
    tb::GameObject& t = Template(parent, "FxUnlock");
    // Confetti in three colours over a ring of cream puffs.
    const glm::vec4 colors[] = {kGold, kLeaf, kRoof};
    // Paired with the colours by index: 14 gold, 10 leaf and 8 roof shards, 32 in all. The two
    // arrays and the loop limit have to stay the same length.
    const int counts[] = {14, 10, 8};
    for (int i = 0; i < 3; ++i) {
        tb::GameObject& c = t.CreateChild(i == 0 ? "Gold" : i == 1 ? "Leaf" : "Roof");
        tb::ParticleSettings s = Burst(counts[i], 0.9f, 1.4f, 4.5f, 7.5f, 0.36f, 0.18f, 40.0f);
        s.gravity = {0.0f, -8.0f, 0.0f};
        s.drag = 0.6f;
        s.shapeRadius = 0.5f;
        s.colorOverLife = {{0.0f, colors[i]}, {1.0f, colors[i]}};
        AddEmitter(c, tb::ParticleLook::Shard, Tumble(s, 240.0f, 720.0f));
    }
    tb::GameObject& ring = t.CreateChild("Ring");
    // Strong drag stops the puffs soon after they spread, and they shrink from 0.7 to 0.1 while
    // fading, so the ring stays close to the ground point.
    tb::ParticleSettings r = Burst(26, 0.5f, 0.8f, 3.5f, 4.5f, 0.7f, 0.1f, 90.0f);
    r.gravity = {0.0f, 0.6f, 0.0f};
    r.drag = 3.0f;
    r.shapeRadius = 0.3f;
    r.colorOverLife = {{0.0f, kWhite}, {0.5f, kCream}, {1.0f, Clear(kCream)}};
    AddEmitter(ring, tb::ParticleLook::Disc, r);
    return t;
}

tb::GameObject& BuildFeedFx(tb::GameObject& parent) {
    tb::GameObject& t = Template(parent, "FxFeed");
    tb::ParticleSettings s = Burst(6, 0.6f, 0.9f, 1.2f, 2.2f, 0.28f, 0.22f, 35.0f);
    // Burst would allow only 8 particles for its count of 6, but SpawnFxAnimalFeed writes its own
    // count into the copy, so the limit is raised to leave room for larger feedings.
    s.maxParticles = 64;
    s.gravity = {0.0f, -9.8f, 0.0f};
    s.colorOverLife = {{0.0f, glm::vec4(1.0f)}, {1.0f, glm::vec4(1.0f)}};
    // The wheat model is a default; SpawnFxAnimalFeed puts in the model of the food given when it
    // has one.
    AddEmitter(t, tb::ParticleLook::Model, Tumble(s, 90.0f, 360.0f), "feed_wheat");
    return t;
}

tb::GameObject& BuildPaidFx(tb::GameObject& parent) {
    tb::GameObject& t = Template(parent, "FxPaid");
    tb::ParticleSettings s = Burst(6, 0.8f, 1.0f, 3.0f, 4.5f, 0.8f, 0.6f, 25.0f);
    s.gravity = {0.0f, -9.8f, 0.0f};
    s.colorOverLife = {{0.0f, glm::vec4(1.0f)}, {1.0f, glm::vec4(1.0f)}};
    AddEmitter(t, tb::ParticleLook::Model, Tumble(s, 360.0f, 720.0f), "coin");
    tb::GameObject& sparks = t.CreateChild("Sparkles");
    tb::ParticleSettings d = Burst(16, 0.35f, 0.6f, 2.0f, 4.5f, 0.35f, 0.0f, 90.0f);
    d.drag = 2.5f;
    d.gravity = {0.0f, -1.0f, 0.0f};
    // Unlike the sparkles of a harvest, these start in light gold and not white, to match the
    // coins.
    d.colorOverLife = {{0.0f, kGoldLight}, {0.5f, kGold}, {1.0f, Clear(kGold)}};
    AddEmitter(sparks, tb::ParticleLook::Disc, d);
    return t;
}

tb::GameObject& BuildGaveUpFx(tb::GameObject& parent) {
    tb::GameObject& t = Template(parent, "FxGaveUp");
    // A grey sigh rising and two or three blue drops falling.
    tb::ParticleSettings s = Burst(9, 1.2f, 1.6f, 0.3f, 0.8f, 0.5f, 1.1f, 60.0f);
    // Gravity points up here, so the puffs drift upwards, while drag keeps them slow and their
    // size grows from 0.5 to 1.1.
    s.gravity = {0.0f, 0.6f, 0.0f};
    s.drag = 0.8f;
    s.shapeRadius = 0.25f;
    // The palette colour is taken without its alpha and starts at 0.85, then fades out in the same
    // grey.
    s.colorOverLife = {{0.0f, glm::vec4(glm::vec3(kStone), 0.85f)}, {1.0f, Clear(kStone)}};
    AddEmitter(t, tb::ParticleLook::Disc, s);
    tb::GameObject& drops = t.CreateChild("Drops");
    tb::ParticleSettings d = Burst(4, 0.7f, 0.9f, 1.5f, 2.5f, 0.14f, 0.1f, 45.0f);
    d.gravity = {0.0f, -9.8f, 0.0f};
    d.colorOverLife = {{0.0f, kWater}, {1.0f, kWater}};
    AddEmitter(drops, tb::ParticleLook::Shard, Tumble(d, 90.0f, 180.0f));
    return t;
}

tb::GameObject& BuildRefusedFx(tb::GameObject& parent) {
    tb::GameObject& t = Template(parent, "FxRefused");
    tb::ParticleSettings s = Burst(12, 0.6f, 0.9f, 2.5f, 4.0f, 0.18f, 0.06f, 70.0f);
    s.gravity = {0.0f, -9.8f, 0.0f};
    s.colorOverLife = {{0.0f, kRoof}, {1.0f, kRoof}};
    AddEmitter(t, tb::ParticleLook::Shard, Tumble(s, 240.0f, 600.0f));
    tb::GameObject& puff = t.CreateChild("Puff");
    // The dark puff doubles in size, 0.45 to 0.9, as it fades from half opacity, so it thins out
    // like smoke behind the falling shards.
    tb::ParticleSettings d = Burst(8, 0.6f, 0.9f, 0.8f, 1.6f, 0.45f, 0.9f, 80.0f);
    d.drag = 1.5f;
    d.gravity = {0.0f, 0.3f, 0.0f};
    d.colorOverLife = {{0.0f, glm::vec4(glm::vec3(kInk), 0.5f)}, {1.0f, Clear(kInk)}};
    AddEmitter(puff, tb::ParticleLook::Disc, d);
    return t;
}

}  // namespace

// Adds a new manager to the given scene on each call and returns it with its templates set. The
// homing emitters are left unset, since IncomeEmitter makes them on the main canvas when first
// needed.
EffectManager& BuildEffectManager(tb::Scene& scene) {
    tb::GameObject& root = scene.CreateObject("EffectManager");
    auto& fx = root.AddComponent<EffectManager>();

    tb::GameObject& product = Template(root, "FxProduct");
    BuildBurst(product, "", 0.9f, kGold, kGoldLight);
    fx.fxProduct = &product;
    tb::GameObject& gem = Template(root, "FxGem");
    BuildBurst(gem, "gem", 0.8f, kWater, kWater);
    fx.fxGem = &gem;

    // The product icon gets its picture at each spawn, from the product; the star and the gem keep
    // the sprite given here.
    fx.fxProductOnUi = &BuildIconFly(root, "FxProductOnUI", "", 128.0f);
    fx.fxExpOnUi = &BuildIconFly(root, "FxExpOnUI", "exp_star", 112.0f);
    fx.fxGemOnUi = &BuildIconFly(root, "FxGemOnUI", "gem", 112.0f);
    fx.fxtxtCount = &BuildTxtCount(root);
    fx.fxRewardUI = &BuildRewardText(root);

    tb::GameObject& coin = Template(root, "FxGold");
    // Only a mesh and no flyer: SpawnGold moves and turns the coin with tweens and switches it off
    // at the end.
    coin.AddComponent<tb::MeshRenderer>("coin");
    fx.fxGold = &coin;

    // The order is the meaning of the kFx constants: unlock 0, feed 1, paid 2, gave up 3, refused
    // 4. A new effect belongs at the end, since one put in between would shift the indexes after
    // it.
    fx.listFx = {&BuildUnlockFx(root), &BuildFeedFx(root), &BuildPaidFx(root), &BuildGaveUpFx(root),
                 &BuildRefusedFx(root)};
    return fx;
}
