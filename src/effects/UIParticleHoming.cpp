/*
 * Simulates and draws a swarm of interface particles inside one component. Release adds particles
 * at origin, Update lets each drift and then steers it to the goal, and AppendDraw turns the
 * survivors into draw items. Positions are canvas points throughout, and the goal is read anew
 * each frame, so a moving target is followed.
 */
#include "effects/UIParticleHoming.h"

#include <glm/common.hpp>
#include <glm/exponential.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

#include "ui/IconScale.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiServices.h"

void UIParticleHoming::OnCloned(const tb::CloneMap& map) {
    map.Remap(target);
    particles_.clear();
}

glm::vec2 UIParticleHoming::Goal() const {
    if (tb::RectTransform* t = target.Get()) return t->CanvasPosition();
    return targetPoint;
}

int UIParticleHoming::Release(int count) {
    // With 380 alive and a limit of 400, a request for 50 sends out 20. At the limit the result is
    // zero or less, and nothing is released.
    count = std::min({count, kMaxRelease, maxParticles - ParticleCount()});
    if (count <= 0) return 0;
    for (int i = 0; i < count; ++i) {
        const float angle = random_.Range(0.0f, glm::two_pi<float>());
        P p;
        p.position = origin + glm::vec2(std::cos(angle), std::sin(angle)) * random_.Range(0.0f, 40.0f);
        p.velocity = glm::vec2(std::cos(angle), std::sin(angle)) * random_.Range(450.0f, 1200.0f);
        // A stream rather than a clump: each one turns for home a little later.
        p.drift = random_.Range(0.25f, 0.6f);
        p.scale = random_.Range(0.8f, 1.15f);
        particles_.push_back(p);
    }
    return count;
}

void UIParticleHoming::OnDisable() { particles_.clear(); }

void UIParticleHoming::Update() {
    if (particles_.empty()) return;
    const float dt = engine().time().deltaTime();
    const glm::vec2 goal = Goal();
    bool landedNow = false;
    for (P& p : particles_) {
        p.age += dt;
        if (p.age < p.drift) {
            // Exponential damping slows a particle equally at any frame rate: after 0.25 s about
            // 29% of its speed is left.
            p.velocity *= std::exp(-5.0f * dt);  // the burst slows into a hover
        } else {
            const glm::vec2 to = goal - p.position;
            const float distance = glm::length(to);
            // Homing speed climbs from 900 to 3500 units per second over half a second, passing
            // 2200 at the midpoint.
            const float speed = 900.0f + 2600.0f * std::min(1.0f, (p.age - p.drift) / 0.5f);
            const glm::vec2 want = distance > 1e-3f ? to / distance * speed : glm::vec2(0.0f);
            // The blend is capped at 1 so that a long frame cannot overshoot the wanted velocity.
            p.velocity = glm::mix(p.velocity, want, std::min(1.0f, 10.0f * dt));
            // The landing radius grows with the step length. At 3500 units per second and 60
            // frames per second a step is about 58 units, which could jump past a fixed radius of
            // 36.
            if (distance < std::max(36.0f, speed * dt)) {
                // Pushing the age past maxLifetime leaves the removal to the erase after the loop,
                // since erasing here would break the iteration.
                p.age = maxLifetime + 1.0f;  // landed
                ++landed_;
                landedNow = true;
                continue;
            }
        }
        p.position += p.velocity * dt;
    }
    // Particles that simply run out of time go here too, without being counted in landed_.
    std::erase_if(particles_, [this](const P& p) { return p.age >= maxLifetime; });
    // The icon pulses with the stream, not once per coin.
    const double now = engine().time().time();
    // lastPulse_ starts at -1, so even a landing at time zero may pulse.
    if (landedNow && now - lastPulse_ >= 0.12)
        if (tb::RectTransform* t = target.Get())
            if (auto* pulse = t->gameObject().GetComponent<IconScale>()) {
                pulse->Scale();
                lastPulse_ = now;
            }
}

void UIParticleHoming::AppendDraw(const tb::UiDrawContext& ctx, const tb::UiNodeInfo& node) {
    if (particles_.empty() || !node.rect) return;
    std::optional<tb::SpriteInfo> info =
        (!sprite.empty() && ctx.env.sprites) ? ctx.env.sprites->FindSprite(sprite) : std::nullopt;
    const glm::vec2 pivot = node.rect->CanvasPosition();
    const glm::vec4 tint = EffectiveColor(ctx.alpha);
    for (const P& p : particles_) {
        // Grow in at birth, shrink as it lands.
        const float grow = std::min(1.0f, p.age / 0.12f);
        const float s = size * p.scale * grow;
        if (s <= 0.0f) continue;
        // Drawing is relative to this node's pivot, so the pivot is subtracted from the canvas
        // position.
        const glm::vec2 local = p.position - pivot;
        tb::UiDrawItem item;
        item.kind = info ? tb::UiDrawKind::Sprite : tb::UiDrawKind::Box;
        item.rect = ctx.Place(ctx.ToPixels({local.x - s * 0.5f, local.y - s * 0.5f, s, s}));
        if (!ctx.Visible(item.rect)) continue;
        item.color = tint;
        if (info) {
            item.sprite = sprite;
            item.texture = info->texture;
            item.uvMin = info->uvMin;
            item.uvMax = info->uvMax;
        } else {
            item.cornerRadius = s * 0.5f * ctx.canvasScale;  // a round token without the atlas
        }
        item.clip = ctx.clip;
        item.transform = ctx.transform;
        item.source = this;
        ctx.list->items.push_back(std::move(item));
    }
}
