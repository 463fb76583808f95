/*
 * Passes a worked tile's sound and harvest effect to the audio and effect managers, looking each
 * up per call.
 */
#include "farm/FieldEffects.h"

#include "effects/EffectManager.h"
#include "platform/scene/GameObject.h"
#include "ui/AudioManager.h"

void PlayFieldSound() {
    if (AudioManager::instance) AudioManager::instance->PlayRandomSound({9, 10, 11});
}

void SpawnProductEffect(int idProduct, tb::GameObject& tile) {
    if (EffectManager::instance) EffectManager::instance->SpawnFxProduct(idProduct, tile);
}
