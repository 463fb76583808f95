/*
 * Bobs and turns the arrow's model from one running age, writing only the local transform, so
 * whatever places the parent object is undisturbed.
 */
#include "player/GuideArrow.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "core/layout/LayoutContext.h"
#include "core/layout/PrefabValues.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

void GuideArrow::Update() {
    age_ += engine().time().deltaTime();
    // A soft ease: the arrow hangs a moment at the top and bottom of each bob.
    const float phase = age_ / kBobSeconds * glm::two_pi<float>();
    // Shifts the sine into 0 to 1, so the model never dips below its parent: 0.175 m at age 0,
    // 0.35 m at 0.3 s, 0 at 0.9 s.
    const float y = (0.5f + 0.5f * std::sin(phase)) * kBobMetres;
    transform().SetLocalPosition({0.0f, y, 0.0f});
    transform().SetLocalEulerAngles({0.0f, std::fmod(age_ * kTurnDegreesPerSecond, 360.0f), 0.0f});
}

void BuildGuideArrowPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context) {
    tb::GameObject& model = at.CreateChild("Model");
    context.AddModel(model, "guide_arrow", values.Here());
    model.AddComponent<GuideArrow>();
}
