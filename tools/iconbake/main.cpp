// tb_iconbake renders the icon atlas at build time, offscreen (SDL's
// offscreen driver: no display needed, Mesa's llvmpipe is enough), so the
// game starts without rendering 84 icons. Usage: tb_iconbake OUT_FILE.
// Where no GL context can be had it writes an empty file and succeeds: the
// game then renders the icons itself when it starts.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/Icons.h"
#include "platform/base/Paths.h"
#include "platform/render/Renderer.h"
#include "platform/window/Window.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tb_iconbake OUT_FILE\n");
        return 2;
    }
    const std::string out = argv[1];
    tb::Window window;
    tb::WindowConfig config;
    config.mode = tb::WindowMode::Offscreen;
    config.vsync = false;
    std::string error;
    if (!window.Open(config, error)) {
        std::fprintf(stderr, "tb_iconbake: no GL context (%s); the game will render its icons at start-up\n",
                     error.c_str());
        std::ofstream(out, std::ios::binary | std::ios::trunc);
        return 0;
    }
    int code = 0;
    {
        tb::Renderer renderer(tb::RendererBackend::OpenGL);
        std::vector<std::string> errors;
        if (!renderer.Initialize(error)) {
            std::fprintf(stderr, "tb_iconbake: the renderer could not start: %s\n", error.c_str());
            code = 1;
        } else if (renderer.LoadModels(tb::Paths::AssetDir() / "models", errors); !errors.empty()) {
            std::fprintf(stderr, "tb_iconbake: a model file is broken: %s\n", errors.front().c_str());
            code = 1;
        } else {
            Icons icons;
            icons.KeepPixels(true);
            const auto table = tb::Paths::AssetDir() / "models" / "icons" / "icons.json";
            if (!icons.Load(renderer, table, error) || !icons.SavePrebuilt(out, error)) {
                std::fprintf(stderr, "tb_iconbake: %s\n", error.c_str());
                code = 1;
            }
        }
    }
    window.Close();
    return code;
}
