/*
 * Finds its label once on waking, then copies the font name for the current language into it on
 * enable, on start and on each font event, listening only between enable and disable.
 */
#include "ui/OnChangeFontTextmesh.h"

#include "core/EventDispatcher.h"
#include "platform/ui/Text.h"
#include "ui/LanguageManager.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

void OnChangeFontTextmesh::Awake() { text = gameObject().GetComponent<tb::Text>(); }

void OnChangeFontTextmesh::OnEnable() {
    EventDispatcher::Instance().RegisterListener<EventID::OnChangeFont>(this, &OnChangeFontTextmesh::OnChangeFont);
    // Catches up with a font change posted while this was disabled and not listening.
    OnChangeFont();
}

void OnChangeFontTextmesh::Start() { OnChangeFont(); }

void OnChangeFontTextmesh::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnChangeFont>(this, &OnChangeFontTextmesh::OnChangeFont);
}

void OnChangeFontTextmesh::OnChangeFont() {
    tb::Text* label = text.Get();
    // Without a manager the label keeps the font it was made with.
    if (!label || !LanguageManager::instance) return;
    label->font = isOutline ? LanguageManager::instance->GetFontOutLine() : LanguageManager::instance->GetFont();
}
