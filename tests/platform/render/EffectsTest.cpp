// Particles and rain, simulated on the CPU.
#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "platform/render/ParticleSystem.h"
#include "platform/render/RainEffect.h"
#include "platform/render/Renderer.h"

namespace {

// Steps particles and rain by hand with fixed time steps and compares counts, positions and
// colours with values worked out from the settings. The particle tests start from the settings
// made here and override what they need, often setting equal minimum and maximum lifetimes to take
// chance out of the result. One test hands two systems to a Null renderer to count batches and
// triangles, so no GL context is needed. The rain tests start, run and stop the effect, checking
// that what is in the air outlives the stop.
tb::ParticleSettings Burst() {
    tb::ParticleSettings s;
    s.lifetimeMin = 0.5f;
    s.lifetimeMax = 1.0f;
    s.speedMin = 2.0f;
    s.speedMax = 3.0f;
    s.gravity = {0, -9.8f, 0};
    s.direction = {0, 1, 0};
    s.spreadDegrees = 30.0f;
    return s;
}

TEST(Particles, BurstMovesFallsAndExpiresByLifetime) {
    tb::ParticleSystem ps(Burst(), 42);
    ps.SetPosition({1, 2, 3});
    ps.Emit(30);
    ASSERT_EQ(ps.Count(), 30);
    for (const auto& p : ps.Particles()) {
        EXPECT_EQ(p.position, glm::vec3(1, 2, 3));
        float up = glm::dot(glm::normalize(p.velocity), glm::vec3(0, 1, 0));
        EXPECT_GE(up, std::cos(glm::radians(30.0f)) - 1e-4f) << "leaves within the cone";
    }
    ps.Update(0.1f);
    float minRemaining = 10.0f;
    for (const auto& p : ps.Particles()) {
        // Even the slowest particle at the edge of the cone rises at 2 * cos(30), about 1.73 per
        // second. That gains 0.17 in this step, more than gravity takes away.
        EXPECT_GT(p.position.y, 2.0f) << "thrown upwards";
        EXPECT_NEAR(p.RemainingLifetime(), p.lifetime - 0.1f, 1e-5f);
        minRemaining = std::min(minRemaining, p.RemainingLifetime());
    }
    // Needs at least one of the 30 particles to have a lifetime of 0.55 s or less, which depends
    // on the seed given above. The same particle makes the count drop below 30 at 0.65 s.
    EXPECT_LE(minRemaining, 0.45f);
    // Gravity wins: after 0.45 s every survivor is falling.
    ps.Update(0.35f);
    // At 0.45 s the shortest possible lifetime of 0.5 s is not yet spent, so none may be missing.
    // The fastest upward speed is by then 3 - 9.8 * 0.45 = -1.41.
    ASSERT_EQ(ps.Count(), 30);
    for (const auto& p : ps.Particles()) EXPECT_LT(p.velocity.y, 0.0f);
    // Each particle dies when its own lifetime is spent, the longest by 1 s.
    ps.Update(0.2f);
    EXPECT_LT(ps.Count(), 30);
    for (const auto& p : ps.Particles()) EXPECT_GT(p.lifetime, 0.65f);
    // Brings the total to 1.01 s, just past the longest lifetime, so rounding in the summed steps
    // cannot keep a particle alive.
    ps.Update(0.36f);
    EXPECT_EQ(ps.Count(), 0);
    EXPECT_FALSE(ps.IsAlive());
}

TEST(Particles, ColourAndSizeFollowLifeAndTheCapHolds) {
    tb::ParticleSettings s = Burst();
    s.maxParticles = 20;
    // With a lifetime of exactly 1 s, elapsed seconds are also the fraction of life spent.
    s.lifetimeMin = s.lifetimeMax = 1.0f;
    s.sizeStart = 0.4f;
    s.sizeEnd = 0.0f;
    s.colorOverLife = {{0.0f, {1, 0, 0, 1}}, {0.5f, {0, 1, 0, 1}}, {1.0f, {0, 0, 1, 0}}};
    tb::ParticleSystem ps(s);
    ps.Emit(50);
    EXPECT_EQ(ps.Count(), 20);
    ps.Update(0.25f);
    const tb::Particle& p = ps.Particles()[0];
    // A quarter through life the size is 0.4 * 0.75 = 0.3, and the colour is halfway between the
    // red key at 0 and the green key at 0.5.
    EXPECT_NEAR(ps.SizeOf(p), 0.3f, 1e-5f);
    glm::vec4 c = ps.ColorOf(p);
    EXPECT_NEAR(c.r, 0.5f, 1e-5f);
    EXPECT_NEAR(c.g, 0.5f, 1e-5f);
    ps.Update(0.5f);
    // At 0.75 the colour is halfway between the keys at 0.5 and 1, so alpha is halfway from 1 to
    // 0.
    EXPECT_NEAR(ps.ColorOf(ps.Particles()[0]).a, 0.5f, 1e-5f);
}

TEST(Particles, PlayFiresTimedBurstsAndContinuousEmission) {
    tb::ParticleSettings s = Burst();
    // No particle expires within the 1.5 s simulated here, so the count equals the number emitted
    // so far.
    s.lifetimeMin = s.lifetimeMax = 5.0f;
    // Listed out of time order on purpose of the check: the burst at 0 must fire first although it
    // comes second.
    s.bursts = {{0.5f, 4}, {0.0f, 10}};
    s.emissionRate = 20.0f;
    s.duration = 1.0f;
    tb::ParticleSystem ps(s);
    ps.Play();
    EXPECT_EQ(ps.Count(), 10) << "a burst at time 0 is out at once";
    for (int i = 0; i < 30; ++i) ps.Update(1.0f / 60.0f);  // 0.5 s
    // The burst at 0, the burst at 0.5 s, and 20 per second for half a second.
    EXPECT_EQ(ps.Count(), 10 + 4 + 10);
    for (int i = 0; i < 60; ++i) ps.Update(1.0f / 60.0f);
    EXPECT_FALSE(ps.IsEmitting()) << "the timeline ends after its duration";
    EXPECT_NEAR(ps.Count(), 10 + 4 + 20, 1);
    ps.Stop(true);
    EXPECT_EQ(ps.Count(), 0);
}

TEST(Particles, RendererDrawsBillboardsInOneBatchAndModelsInstanced) {
    tb::Renderer r(tb::RendererBackend::Null);
    std::string error;
    ASSERT_TRUE(r.Initialize(error));
    tb::MeshData cube;
    tb::primitives::Box(cube, glm::mat4(1), 0xffffffff);
    tb::ModelData m;
    m.name = "pebble";
    m.parts.push_back({"root", -1, glm::vec3(0), cube});
    const tb::ModelId pebble = r.AddModel(m);

    tb::ParticleSystem soft(Burst()), solid(Burst());
    solid.Settings().model = pebble;
    soft.Emit(100);
    solid.Emit(25);
    tb::Environment env;
    // With shadows off, the two draw calls counted below are the two particle batches alone.
    env.sun.castShadows = false;
    r.BeginFrame(100, 100, tb::Camera::LookAt({0, 5, 5}, {0, 0, 0}, 40, 1), env);
    r.DrawParticles(soft);
    r.DrawParticles(solid);
    const tb::RenderStats& st = r.EndFrame();
    EXPECT_EQ(st.particles, 125);
    EXPECT_EQ(st.drawCalls, 2);
    // A billboard is 2 triangles and a pebble is a box of 12, so 200 + 300 = 500.
    EXPECT_EQ(st.triangles, 100 * 2 + 25 * 12);
}

TEST(Rain, FadesInFallsAroundTheCentreAndDrainsAfterStop) {
    tb::RainSettings s;
    s.dropCount = 200;
    s.fadeSeconds = 1.0f;
    tb::RainEffect rain(s);
    const glm::vec3 centre(10, 0, -5);
    // Updating before Start must not bring any rain.
    rain.Update(0.1f, centre);
    EXPECT_FALSE(rain.IsVisible());
    rain.Start();
    rain.Update(0.5f, centre);
    EXPECT_NEAR(rain.Strength(), 0.5f, 1e-5f);
    auto alive = [&] {
        int n = 0;
        for (const auto& d : rain.Drops()) n += d.alive;
        return n;
    };
    // Strength sets how many drops are in use: half of 200 at strength 0.5, give or take one for
    // rounding.
    EXPECT_NEAR(alive(), 100, 1);
    for (int i = 0; i < 120; ++i) rain.Update(1.0f / 60.0f, centre);
    EXPECT_EQ(alive(), 200);
    for (const auto& d : rain.Drops()) {
        EXPECT_GE(d.position.y, centre.y);
        EXPECT_LT(glm::length(glm::vec2(d.position.x - centre.x, d.position.z - centre.z)), s.radius + 3.0f);
    }
    rain.Stop();
    EXPECT_TRUE(rain.IsVisible()) << "drops in the air keep falling";
    for (int i = 0; i < 120; ++i) rain.Update(1.0f / 60.0f, centre);
    EXPECT_FALSE(rain.IsVisible());
}

TEST(Rain, LandingDropsLeaveShortSplashesOnTheGround) {
    tb::RainSettings s;
    s.dropCount = 300;
    s.fadeSeconds = 0.1f;
    s.splashSeconds = 0.3f;
    s.splashCount = 50;
    tb::RainEffect rain(s);
    const glm::vec3 centre(4, 2, 7);
    rain.Start();
    auto live = [&] {
        // A negative age marks a splash slot that is not in use.
        int n = 0;
        for (const auto& splash : rain.Splashes()) n += splash.age >= 0.0f;
        return n;
    };
    for (int i = 0; i < 120; ++i) rain.Update(1.0f / 60.0f, centre);
    EXPECT_EQ(live(), s.splashCount) << "steady rain keeps every splash in use";
    for (const auto& splash : rain.Splashes()) {
        EXPECT_FLOAT_EQ(splash.position.y, centre.y) << "on the ground";
        EXPECT_LT(splash.age, s.splashSeconds);
        EXPECT_LT(glm::length(glm::vec2(splash.position.x - centre.x, splash.position.z - centre.z)), s.radius + 3.0f);
    }
    rain.Stop();
    // The last drops land within a second; their splashes fade 0.3 s later.
    for (int i = 0; i < 60; ++i) rain.Update(1.0f / 60.0f, centre);
    // The fade takes only 0.1 s, so a full second after the stop the effect must still report
    // itself visible for what is left to finish.
    EXPECT_TRUE(rain.IsVisible());
    for (int i = 0; i < 60; ++i) rain.Update(1.0f / 60.0f, centre);
    EXPECT_EQ(live(), 0) << "the last splashes fade with the rain";
    EXPECT_FALSE(rain.IsVisible());
    // Without splash seconds there are none at all.
    tb::RainEffect plain(tb::RainSettings{});
    EXPECT_TRUE(plain.Splashes().empty());
}

}  // namespace
