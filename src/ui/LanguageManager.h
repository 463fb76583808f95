// The translation table and the fonts of each language, answering lookups
// by entry number in the chosen language. A new game reads the third
// column (Chinese); the player may choose another in the settings, which is
// remembered under "Language" and announced with OnChangeLaguage and
// OnChangeFont so every label redraws.
#pragma once
#include <array>
#include <set>
#include <string>

#include "core/data/Language.h"
#include "platform/scene/Component.h"

class LanguageManager : public tb::Component {
    TB_COMPONENT(LanguageManager)
public:
    static LanguageManager* instance;

    // Saved key of the chosen column: int 0 English, 1 Vietnamese, 2 Chinese.
    static constexpr const char* kLanguageKey = "Language";
    static constexpr LanguageColumn kDefaultLanguage = LanguageColumn::cn;

    ExcelLanguage Language;
    // Text-layer font names per column (English, Vietnamese, Chinese).
    std::array<std::string, 3> listFontTmp{"Regular", "Regular", "Regular"};
    std::array<std::string, 3> listFontTmpOutline{"Bold Outline", "Bold Outline", "Bold Outline"};

    LanguageManager() = default;
    // Takes the table and maps its font face names onto the text layer's fonts.
    explicit LanguageManager(const LanguageData& data);

    // The text of entry `id` in the current language; "" (logged once) outside the table.
    std::string GetValueLanguage(int id);
    std::string GetFont() const;
    std::string GetFontOutLine() const;

    LanguageColumn CurrentLanguage() const { return current_; }
    // Stores the choice, then posts OnChangeLaguage and OnChangeFont.
    void SetLanguage(LanguageColumn column);
    // The saved choice; the default column when nothing (or nonsense) is stored.
    static LanguageColumn SavedLanguage();
    // The language a new save starts in, from the system's locale settings
    // in the order the system reads them (LC_ALL, then LC_MESSAGES, then
    // LANG; unset or empty ones are skipped): Vietnamese for "vi…", Chinese
    // for "zh…", English for everything else ("en_GB.UTF-8", "C", "de_DE").
    static LanguageColumn FirstLanguage(const char* lcAll, const char* lcMessages, const char* lang);

    // The text layer's font for a face name of the language table: the
    // outlined variant for outline faces, bold for bold faces, else regular.
    static std::string TextLayerFont(const std::string& faceName, bool outline);

    void Awake() override;
    void OnDestroy() override;

private:
    LanguageColumn current_ = kDefaultLanguage;
    std::set<int> reported_;
};
