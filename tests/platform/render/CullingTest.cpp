// Only what the camera can see is drawn, and only what can shadow the view
// is drawn into the shadow map. A camera looks straight down at the origin
// (about 4 m by 2 m of ground in view) with the sun travelling towards +x
// and down at 45 degrees, so a box floating at height h shadows the ground
// h metres to its +x side.
#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "GlFixture.h"
#include "platform/render/Renderer.h"

namespace {

// Checks culling first by counts and then by pixels. The table test runs on the Null backend,
// submits one box per frame and compares the statistics from EndFrame with the passes expected to
// take it. The GL test reads back the centre pixel to show that a caster outside the view still
// darkens the ground inside it. Both use the same camera, sun and unit box, so a position in one
// means the same in the other.
constexpr int kW = 540, kH = 960;

// The 0.01 offset in z keeps the line of sight from being exactly vertical; a look-at basis built
// on a +y up vector has no defined sideways axis there.
tb::Camera TopCamera() { return tb::Camera::LookAt({0, 14, 0.01f}, {0, 0, 0}, 30.0f, kW / float(kH)); }

tb::Environment SideSun() {
    tb::Environment env;
    env.sun.direction = glm::normalize(glm::vec3(1.0f, -1.0f, 0.0f));
    env.sun.shadowRadius = 12.0f;
    return env;
}

tb::MeshId UnitBox(tb::Renderer& r) {
    tb::MeshData b;
    tb::primitives::Box(b, glm::mat4(1), tb::PackColor(tb::ColorFromHex(0xb07a4a)));
    return r.CreateMesh(b);
}

struct Case {
    const char* what;
    glm::vec3 at;
    glm::vec3 scale;
    uint32_t flags;
    float alpha;
    bool drawn;   // in the colour pass
    bool shadow;  // in the shadow pass
};

TEST(Culling, EachSubmissionGoesToThePassesThatCanSeeIt) {
    tb::Renderer r(tb::RendererBackend::Null);
    std::string error;
    ASSERT_TRUE(r.Initialize(error));
    const tb::MeshId box = UnitBox(r);
    // The box centre plus the sun's slope gives the expected shadow: from (-6, 6) it lands at x =
    // -6 + 6 = 0, in view, and from (6, 6) at x = 12, out of it. The scaled box at x = 6 is 14
    // wide and so spans -1 to 13, which catches a test made on the centre alone. A fading box is
    // expected in the colour pass but not in the shadow pass.
    const Case cases[] = {
        {"in view", {0, 0.5f, 0}, glm::vec3(1), tb::kDrawDefault, 1.0f, true, true},
        {"in view, casting nothing", {0, 0.5f, 0}, glm::vec3(1), tb::kDrawNoShadow, 1.0f, true, false},
        {"beside the view, its shadow falls in it", {-6, 6, 0}, glm::vec3(1), tb::kDrawDefault, 1.0f, false, true},
        {"beside the view, its shadow falls away from it", {6, 6, 0}, glm::vec3(1), tb::kDrawDefault, 1.0f, false,
         false},
        {"beside the view, shadow in view but casting nothing", {-6, 6, 0}, glm::vec3(1), tb::kDrawNoShadow, 1.0f,
         false, false},
        {"behind the camera", {0, 20, 0}, glm::vec3(1), tb::kDrawDefault, 1.0f, false, false},
        {"centre out of view, scaled into it", {6, 0, 0}, {14, 1, 1}, tb::kDrawDefault, 1.0f, true, true},
        {"fading, in view", {0, 0.5f, 0}, glm::vec3(1), tb::kDrawDefault, 0.5f, true, false},
        {"fading, out of view", {0, 0.5f, 9}, glm::vec3(1), tb::kDrawDefault, 0.5f, false, false},
    };
    for (const Case& c : cases) {
        r.BeginFrame(kW, kH, TopCamera(), SideSun());
        r.DrawMesh(box, glm::scale(glm::translate(glm::mat4(1), c.at), c.scale), glm::vec4(1, 1, 1, c.alpha), c.flags);
        const tb::RenderStats s = r.EndFrame();
        // A box is 6 faces of 2 triangles, so a pass that takes it counts 12. A submission counts
        // as culled only when neither pass takes it.
        EXPECT_EQ(s.triangles, c.drawn ? 12 : 0) << c.what;
        EXPECT_EQ(s.shadowTriangles, c.shadow ? 12 : 0) << c.what;
        EXPECT_EQ(s.culled, c.drawn || c.shadow ? 0 : 1) << c.what;
        EXPECT_EQ(s.meshSubmissions, 1) << c.what;
    }
}

class GlCulling : public test::GlFixture {};

TEST_F(GlCulling, AShadowCastFromOutsideTheViewStillDarkensTheGroundInIt) {
    tb::MeshData g;
    tb::primitives::Plane(g, glm::scale(glm::mat4(1), {40, 1, 40}), tb::PackColor(tb::ColorFromHex(0x9ccc5a)));
    const tb::MeshId ground = renderer->CreateMesh(g);
    const tb::MeshId box = UnitBox(*renderer);
    const tb::Camera cam = TopCamera();
    // With its side of 2, the box at (-6, 6, 0) spans x -7 to -5 and y 5 to 7, so its shadow
    // covers the ground from x -2 to 2 and the centre pixel lies well inside it. The frame is
    // captured before the swap, since a GL back buffer has no defined content afterwards.
    auto centreLuma = [&](const glm::vec3& boxAt, tb::RenderStats& stats) {
        renderer->BeginFrame(kW, kH, cam, SideSun());
        renderer->DrawMesh(ground, glm::mat4(1));
        renderer->DrawMesh(box, glm::scale(glm::translate(glm::mat4(1), boxAt), glm::vec3(2.0f)));
        stats = renderer->EndFrame();
        const tb::FrameCapture cap = window->CaptureFrame();
        window->SwapBuffers();
        const uint8_t* p = &cap.rgba[(static_cast<size_t>(kH / 2) * kW + kW / 2) * 4];
        return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
    };
    tb::RenderStats lit{}, shaded{};
    const double away = centreLuma({6, 6, 0}, lit);
    const double under = centreLuma({-6, 6, 0}, shaded);
    EXPECT_EQ(lit.culled, 1) << "a box whose shadow misses the view is not drawn at all";
    EXPECT_EQ(shaded.culled, 0);
    EXPECT_EQ(shaded.triangles, lit.triangles) << "the box itself is out of view";
    EXPECT_LT(under, away * 0.8) << "lit " << away << ", shadowed " << under;
}

}  // namespace
