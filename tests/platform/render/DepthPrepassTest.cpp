// Laying the camera's depth down first must not change the picture: the lit
// pass has to meet exactly the depths the depth pass wrote (or surfaces
// vanish or flicker), shadows still fall, and fading draws still blend over
// the opaque world.
#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "DemoScene.h"
#include "GlFixture.h"
#include "platform/render/Renderer.h"

namespace {

class DepthPrepass : public test::GlFixture {
protected:
    tb::FrameCapture Draw(int prepass) {
        renderer.reset();
        tb::RendererSettings settings;
        settings.depthPrepass = prepass;
        auto r = std::make_unique<tb::Renderer>(tb::RendererBackend::OpenGL, settings);
        std::string error;
        EXPECT_TRUE(r->Initialize(error)) << error;
        EXPECT_EQ(r->Quality().depthPrepass, prepass);
        std::vector<std::string> errors;
        r->LoadModels(std::filesystem::path(TILLBROOK_ASSET_DIR) / "models", errors);
        test::DemoScene scene;
        scene.Build(*r);
        const int w = window->DrawableWidth(), h = window->DrawableHeight();
        r->BeginFrame(w, h, test::DemoScene::MakeCamera(w, h), test::DemoScene::MakeEnvironment());
        scene.Submit(*r, 4, 0.3f);
        // A fading hen in front of the crops and one behind a tree.
        const tb::ModelId hen = r->FindModel("hen");
        r->DrawModel(hen, glm::translate(glm::mat4(1), {-2.0f, 0, 0.2f}), glm::vec4(1, 1, 1, 0.5f));
        r->DrawModel(hen, glm::translate(glm::mat4(1), {3.4f, 0, -3.4f}), glm::vec4(1, 1, 1, 0.5f));
        r->EndFrame();
        tb::FrameCapture cap = window->CaptureFrame();
        window->SwapBuffers();
        renderer = std::move(r);
        return cap;
    }
};

TEST_F(DepthPrepass, DrawsTheSamePixelsAsTheSinglePass) {
    const tb::FrameCapture single = Draw(0);
    const tb::FrameCapture first = Draw(1);
    ASSERT_EQ(single.width, first.width);
    ASSERT_EQ(single.height, first.height);
    ASSERT_EQ(single.rgba.size(), first.rgba.size());
    size_t differing = 0, firstAt = 0;
    for (size_t i = 0; i < single.rgba.size(); i += 4)
        for (int k = 0; k < 3; ++k)
            if (single.rgba[i + k] != first.rgba[i + k]) {
                if (differing++ == 0) firstAt = i / 4;
                break;
            }
    EXPECT_EQ(differing, 0u) << "first at x " << firstAt % size_t(single.width) << ", y "
                             << firstAt / size_t(single.width);
}

}  // namespace
