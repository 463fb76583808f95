// The picture's cost is chosen by the GL driver: a software rasteriser gets
// no multisampling, a smaller shadow map and fewer shadow taps, and a
// caller's explicit choice wins. Multisampling happens in the renderer's
// own target and is resolved into the window, so it shows as blended
// pixels along a slanted edge.
#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <set>

#include "GlFixture.h"
#include "platform/render/Renderer.h"

namespace {

class RenderQuality : public test::GlFixture {
protected:
    // Distinct colours across a black-on-white slanted box edge.
    int EdgeShades(tb::Renderer& r) {
        tb::MeshData b;
        tb::primitives::Box(b, glm::mat4(1), tb::PackColor(glm::vec4(0.1f, 0.1f, 0.1f, 1.0f)));
        const tb::MeshId box = r.CreateMesh(b);
        tb::Environment env;
        env.clearColor = glm::vec4(1.0f);
        env.sun.castShadows = false;
        tb::Camera cam = tb::Camera::LookAt({0, 0, 5}, {0, 0, 0}, 40.0f, 540.0f / 960.0f);
        r.BeginFrame(540, 960, cam, env);
        r.DrawMesh(box, glm::rotate(glm::mat4(1), glm::radians(20.0f), glm::vec3(0, 0, 1)), glm::vec4(1),
                   tb::kDrawUnlit);
        r.EndFrame();
        const tb::FrameCapture cap = window->CaptureFrame();
        window->SwapBuffers();
        std::set<int> shades;
        const int y = 480;
        for (int x = 0; x < 540; ++x) shades.insert(cap.rgba[(static_cast<size_t>(y) * 540 + x) * 4]);
        return static_cast<int>(shades.size());
    }
};

TEST_F(RenderQuality, SoftwareGlGetsTheCheapPictureUnlessAskedOtherwise) {
    const tb::RenderQuality& q = renderer->Quality();
    if (!q.softwareGl) GTEST_SKIP() << "graphics hardware: the full picture is expected";
    EXPECT_EQ(q.msaaSamples, 0);
    EXPECT_EQ(q.shadowMapSize, 1024);
    EXPECT_EQ(q.shadowTaps, 4);
    EXPECT_EQ(q.depthPrepass, 1) << "every hidden pixel shaded costs CPU time";
    EXPECT_EQ(EdgeShades(*renderer), 2) << "no multisampling: the edge is hard";

    renderer.reset();
    tb::RendererSettings settings;
    settings.msaaSamples = 4;
    settings.shadowMapSize = 2048;
    settings.shadowTaps = 9;
    settings.depthPrepass = 0;
    tb::Renderer full(tb::RendererBackend::OpenGL, settings);
    std::string error;
    ASSERT_TRUE(full.Initialize(error)) << error;
    EXPECT_EQ(full.Quality().msaaSamples, 4);
    EXPECT_EQ(full.Quality().shadowMapSize, 2048);
    EXPECT_EQ(full.Quality().shadowTaps, 9);
    EXPECT_EQ(full.Quality().depthPrepass, 0);
    EXPECT_GT(EdgeShades(full), 2) << "four samples blend the edge into the background";
}

}  // namespace
