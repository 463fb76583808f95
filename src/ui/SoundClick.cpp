/*
 * Adds a click handler to the button on enable and keeps its number, so that disabling removes
 * exactly that handler.
 */
#include "ui/SoundClick.h"

#include "platform/ui/Button.h"
#include "ui/AudioManager.h"

void SoundClick::OnEnable() {
    tb::Button* button = gameObject().GetComponent<tb::Button>();
    if (!button) return;
    button_ = button;
    handler_ = button->onClick.Add([this] {
        if (AudioManager::instance) AudioManager::instance->PlaySound(idSound);
    });
}

void SoundClick::OnDisable() {
    if (tb::Button* button = button_.Get()) button->onClick.Remove(handler_);
    handler_ = 0;
    button_.Reset();
}
