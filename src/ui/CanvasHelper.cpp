/*
 * Keeps the screen flags in a struct held per game by the current engine, which all reads and
 * writes reach through Flags().
 */
#include "ui/CanvasHelper.h"

#include "platform/scene/Engine.h"

namespace {

struct CanvasFlags {
    bool landScape = true;
    bool isPC = true;
};

CanvasFlags* Flags() {
    tb::Engine* engine = tb::Engine::Current();
    // With no engine this is null: the getters then answer true, and the setters and Reset do
    // nothing.
    return engine ? &engine->PerGame<CanvasFlags>() : nullptr;
}

}  // namespace

bool CanvasHelper::LandScape() {
    const CanvasFlags* f = Flags();
    return f ? f->landScape : true;
}

void CanvasHelper::SetLandScape(bool value) {
    if (CanvasFlags* f = Flags()) f->landScape = value;
}

bool CanvasHelper::IsPC() {
    const CanvasFlags* f = Flags();
    return f ? f->isPC : true;
}

void CanvasHelper::SetIsPC(bool value) {
    if (CanvasFlags* f = Flags()) f->isPC = value;
}

bool CanvasHelper::IsMobilePlatform() {
#if defined(__ANDROID__) || defined(TB_MOBILE_BUILD)
    return true;
#else
    return false;
#endif
}

void CanvasHelper::Reset() {
    if (CanvasFlags* f = Flags()) *f = CanvasFlags{};
}
