// A small farm corner built from the sample models, used by the render test
// and the benchmark: ground, crop tiles, trees, hens, the farmer and a coin.
#pragma once
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

#include "platform/render/Renderer.h"

namespace test {

// Builds and submits a fixed scene, so that callers can draw the same content under different
// renderer settings. Build makes the two meshes and must run before Submit, which draws them
// together with models looked up by name, so the sample models must be loaded into the same
// renderer too. Submit belongs between BeginFrame and EndFrame and changes nothing in the scene;
// its time argument moves only the farmer's limbs and the coin.
struct DemoScene {
    tb::MeshId ground = 0, path = 0;

    void Build(tb::Renderer& r) {
        tb::MeshData g;
        // The box is centred on its origin, so lowering a 0.2 thick slab by 0.1 puts its top at y
        // = 0, the height the models stand on.
        tb::primitives::Box(g, glm::scale(glm::translate(glm::mat4(1), {0, -0.1f, 0}), {36, 0.2f, 36}),
                            tb::PackColor(tb::ColorFromHex(0x9ccc5a)));
        ground = r.CreateMesh(g);
        tb::MeshData p;
        tb::primitives::Box(p, glm::scale(glm::mat4(1), {1.6f, 0.04f, 1.0f}), tb::PackColor(tb::ColorFromHex(0xe3c99a)));
        path = r.CreateMesh(p);
    }

    // `crops` rows of 6 tiles; returns nothing, submits everything.
    void Submit(tb::Renderer& r, int cropRows = 3, float time = 0.0f) const {
        r.DrawMesh(ground, glm::mat4(1.0f));
        // The slabs are 1.6 wide and 1.7 apart, which leaves gaps of 0.1. Raised by half their
        // thickness they end at y = 0.04, clear of the ground's surface, so the two do not fight
        // for depth.
        for (int i = -6; i <= 6; ++i) r.DrawMesh(path, glm::translate(glm::mat4(1), {i * 1.7f, 0.02f, 2.6f}));
        const tb::ModelId sprout = r.FindModel("wheat_sprout"), ripe = r.FindModel("wheat_ripe");
        // Sprouts fall on diagonals: row 0 has them in columns 0 and 3, row 1 in columns 2 and 5.
        for (int row = 0; row < cropRows; ++row)
            for (int col = 0; col < 6; ++col)
                r.DrawModel((row + col) % 3 == 0 ? sprout : ripe,
                            glm::translate(glm::mat4(1), {-4.0f + col * 1.0f, 0, -1.0f - row * 1.0f}));
        const tb::ModelId tree = r.FindModel("tree");
        r.DrawModel(tree, glm::translate(glm::mat4(1), {3.2f, 0, -2.6f}));
        r.DrawModel(tree, glm::rotate(glm::translate(glm::mat4(1), {5.5f, 0, -5.0f}), 1.2f, {0, 1, 0}));
        r.DrawModel(tree, glm::rotate(glm::translate(glm::mat4(1), {-6.5f, 0, -6.0f}), 2.0f, {0, 1, 0}));
        const tb::ModelId hen = r.FindModel("hen");
        for (int i = 0; i < 4; ++i)
            r.DrawModel(hen, glm::rotate(glm::translate(glm::mat4(1), {1.0f + i * 0.9f, 0, 0.6f + (i % 2) * 0.7f}),
                                         0.8f * i, {0, 1, 0}));
        // The farmer mid-stride: arms and legs swing about their pivots.
        const tb::ModelId farmer = r.FindModel("farmer");
        // Without a farmer model this step is skipped and the rest of the scene is still drawn.
        if (const tb::ModelData* m = r.GetModel(farmer)) {
            // One matrix per part, in the order of the model's parts; identity leaves a part at
            // rest.
            std::vector<glm::mat4> pose(m->parts.size(), glm::mat4(1.0f));
            // The phase of 1 keeps the limbs apart even at time 0, where the swing is 0.5 *
            // sin(1), about 0.42 radians.
            float swing = 0.5f * std::sin(time * 6.0f + 1.0f);
            auto turn = [&](const char* part, float angle) {
                int i = m->FindPart(part);
                if (i >= 0) pose[i] = glm::rotate(glm::mat4(1), angle, {1, 0, 0});
            };
            // Each arm swings with the opposite leg, as in a walk.
            turn("armL", swing);
            turn("armR", -swing);
            turn("legL", -swing);
            turn("legR", swing);
            r.DrawModel(farmer, glm::rotate(glm::translate(glm::mat4(1), {-0.6f, 0, 1.2f}), 0.5f, {0, 1, 0}),
                        glm::vec4(1.0f), tb::kDrawDefault, pose);
        }
        const tb::ModelId coin = r.FindModel("coin");
        r.DrawModel(coin, glm::rotate(glm::translate(glm::mat4(1), {0.6f, 1.0f, 2.0f}), time * 3.0f + 0.6f, {0, 1, 0}));
    }

    static tb::Camera MakeCamera(int width, int height) {
        return tb::Camera::LookAt({3.5f, 9.5f, 11.0f}, {0.0f, 0.5f, -1.0f}, 40.0f,
                                  static_cast<float>(width) / static_cast<float>(height));
    }

    static tb::Environment MakeEnvironment() {
        tb::Environment env;
        // The same colour as the fog, so that distant ground fades into the background without a
        // visible edge.
        env.clearColor = tb::ColorFromHex(0xa1cbe8);
        env.sun.shadowCenter = {0, 0, -1};
        env.sun.shadowRadius = 14.0f;
        env.fog.enabled = true;
        env.fog.color = glm::vec3(tb::ColorFromHex(0xa1cbe8));
        env.fog.start = 18.0f;
        env.fog.end = 60.0f;
        return env;
    }
};

}  // namespace test
