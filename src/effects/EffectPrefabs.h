// The effect spawner of a play scene and its templates, built in code: the
// looks of every burst, flying icon and text. Templates are inactive
// children of the spawner; the pool copies them.
#pragma once

namespace tb {
class Scene;
}
class EffectManager;

// Adds the "EffectManager" object with every template to the scene.
EffectManager& BuildEffectManager(tb::Scene& scene);
