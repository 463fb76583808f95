// The icon atlas the build renders is taken only when it was made from the
// same icon table and the same icon models; its fingerprint says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Icons.h"
#include "platform/render/Renderer.h"
#include "support/TempDir.h"

namespace {

const std::filesystem::path kModels = std::filesystem::path(TILLBROOK_ASSET_DIR) / "models";
const std::filesystem::path kTable = kModels / "icons" / "icons.json";

struct Loaded {
    tb::Renderer renderer{tb::RendererBackend::Null};
    Icons icons;
    explicit Loaded(const std::filesystem::path& table = kTable, const char* replace = nullptr) {
        std::string error;
        EXPECT_TRUE(renderer.Initialize(error)) << error;
        std::vector<std::string> errors;
        renderer.LoadModels(kModels, errors);
        EXPECT_TRUE(errors.empty());
        if (replace) {
            // The same name with another mesh: a model file edited after the build.
            tb::ModelData other = *renderer.GetModel(renderer.FindModel(replace));
            other.parts[0].mesh.vertices[0].position.x += 0.01f;
            renderer.AddModel(std::move(other));
        }
        EXPECT_TRUE(icons.Load(renderer, table, error)) << error;
    }
};

TEST(Icons, TheFingerprintFollowsTheTableAndTheIconModelsOnly) {
    const uint64_t shipped = Loaded().icons.fingerprint();
    EXPECT_EQ(Loaded().icons.fingerprint(), shipped) << "the same inputs, the same fingerprint";
    EXPECT_NE(Loaded(kTable, "coin").icons.fingerprint(), shipped) << "an icon's model changed";
    EXPECT_EQ(Loaded(kTable, "ground_tile").icons.fingerprint(), shipped) << "no icon shows the ground";

    test::TempDir dir;
    std::ifstream in(kTable, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find("\"cellSize\": 128");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 15, "\"cellSize\": 96");
    std::ofstream(dir.File("icons.json")) << text;
    EXPECT_NE(Loaded(dir.File("icons.json")).icons.fingerprint(), shipped) << "the table changed";
}

}  // namespace
