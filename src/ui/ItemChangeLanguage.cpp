/*
 * Finds its label once on waking, then rewrites the text from the translation manager on enable,
 * on start and on each language event, listening only between enable and disable.
 */
#include "ui/ItemChangeLanguage.h"

#include "core/EventDispatcher.h"
#include "platform/ui/Text.h"
#include "ui/LanguageManager.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

void ItemChangeLanguage::Awake() { text = gameObject().GetComponent<tb::Text>(); }

void ItemChangeLanguage::OnEnable() {
    EventDispatcher::Instance().RegisterListener<EventID::OnChangeLaguage>(this, &ItemChangeLanguage::OnChangeLaguage);
    // With no manager yet the text stays as it is; Start then fills it, or empties it.
    if (LanguageManager::instance) OnChangeLaguage();
}

void ItemChangeLanguage::Start() { OnChangeLaguage(); }

void ItemChangeLanguage::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnChangeLaguage>(this, &ItemChangeLanguage::OnChangeLaguage);
}

void ItemChangeLanguage::OnChangeLaguage() {
    tb::Text* label = text.Get();
    if (!label) return;
    label->text = LanguageManager::instance ? LanguageManager::instance->GetValueLanguage(idLanguage) : std::string();
}
