/*
 * Answers text and font lookups through one current column, which picks the text of an entry and
 * indexes both font lists. Awake claims the shared instance and loads the saved column;
 * SetLanguage changes the column, stores it and then tells the labels to ask again. FirstLanguage
 * only works out a column from locale strings and stores nothing.
 */
#include "ui/LanguageManager.h"

#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SingleInstance.h"

using Observer::EventDispatcher;
using Observer::EventID;

LanguageManager* LanguageManager::instance = nullptr;

LanguageManager::LanguageManager(const LanguageData& data) : Language(data.Language) {
    for (size_t i = 0; i < 3; ++i) {
        listFontTmp[i] = TextLayerFont(data.listFontTmp[i], false);
        listFontTmpOutline[i] = TextLayerFont(data.listFontTmpOutline[i], true);
    }
}

std::string LanguageManager::TextLayerFont(const std::string& faceName, bool outline) {
    // Every text-layer font chains DejaVu, Noto CJK and the icon face, so a
    // column's face only decides the weight; Chinese falls back on its own.
    if (outline) return "Bold Outline";
    // The match is case-sensitive and may fall anywhere in the name: "SemiBold" gives Bold, "bold"
    // gives Regular.
    if (faceName.find("Bold") != std::string::npos) return "Bold";
    return "Regular";
}

void LanguageManager::Awake() {
    // A scene that holds a manager of its own leaves the first in place.
    if (!tb::ClaimInstance(instance, *this)) return;
    // Reached only by the manager that claimed the instance; another one stays on the default
    // column.
    current_ = SavedLanguage();
}

void LanguageManager::OnDestroy() {
    tb::ReleaseInstance(instance, *this);
}

LanguageColumn LanguageManager::SavedLanguage() {
    const int stored = PlayerPrefSave::GetInt(kLanguageKey, int(kDefaultLanguage));
    // The column later indexes arrays of three, so a stored value outside 0 to 2 has to be stopped
    // here.
    if (stored < 0 || stored > 2) {
        tb::Log::Warn("saved key \"{}\" holds {}, not 0, 1 or 2: using the default language", kLanguageKey, stored);
        return kDefaultLanguage;
    }
    return LanguageColumn(stored);
}

LanguageColumn LanguageManager::FirstLanguage(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* chosen = nullptr;
    for (const char* v : {lcAll, lcMessages, lang})
        if (v && *v) {
            chosen = v;
            break;
        }
    if (!chosen) return LanguageColumn::eng;
    // The language part of "ll_CC.encoding@modifier", in lower case.
    std::string code;
    // "zh_TW.UTF-8" stops at the underscore and gives "zh"; "VI" becomes "vi".
    for (const char* c = chosen; *c && *c != '_' && *c != '.' && *c != '@' && *c != '-'; ++c)
        code += char(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    if (code == "vi") return LanguageColumn::vni;
    if (code == "zh") return LanguageColumn::cn;
    return LanguageColumn::eng;
}

std::string LanguageManager::GetValueLanguage(int id) {
    const ItemLanguage* entry = Language.Entry(id);
    if (!entry) {
        // insert reports true only the first time an id goes in, so a label that keeps asking does
        // not flood the log.
        if (reported_.insert(id).second)
            tb::Log::Error("language entry {} is outside the table ({} entries)", id, Language.data.size());
        return {};
    }
    return entry->Text(current_);
}

std::string LanguageManager::GetFont() const { return listFontTmp[size_t(current_)]; }

std::string LanguageManager::GetFontOutLine() const { return listFontTmpOutline[size_t(current_)]; }

void LanguageManager::SetLanguage(LanguageColumn column) {
    current_ = column;
    PlayerPrefSave::SetInt(kLanguageKey, int(column));
    // current_ must be set before these go out, because the listeners read it back through
    // GetValueLanguage and GetFont.
    EventDispatcher::Instance().PostEvent<EventID::OnChangeLaguage>();
    EventDispatcher::Instance().PostEvent<EventID::OnChangeFont>();
}
