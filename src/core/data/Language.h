// The translation table: every displayed text in English, Vietnamese and
// Chinese, addressed by entry number (its position in the table), and the
// font faces used for each language column.
#pragma once
#include <array>
#include <string>
#include <vector>

// Columns of the table in order; the game answers lookups in Chinese.
enum class LanguageColumn { eng = 0, vni = 1, cn = 2 };

struct ItemLanguage {
    int id = 0;       // the entry's number; always equal to its position in the table
    std::string eng;  // English
    std::string vni;  // Vietnamese, precomposed (NFC) letters only
    std::string cn;   // Simplified Chinese

    const std::string& Text(LanguageColumn column) const;
};

struct ExcelLanguage {
    std::vector<ItemLanguage> data;

    // Null when the entry number is outside the table.
    const ItemLanguage* Entry(int id) const;
};

// The language table together with the fonts of each column: logical font
// face names resolved by the text renderer (English, Vietnamese, Chinese).
struct LanguageData {
    ExcelLanguage Language;
    std::array<std::string, 3> listFontTmp;
    std::array<std::string, 3> listFontTmpOutline;
};

// Entry numbers the game's code uses directly (the rest are named by data).
namespace LanguageId {
inline constexpr int LevelPrefix = 33;        // before a level number on locked lots and machine rows
inline constexpr int Free = 19;               // the free wheel spin, when it is there
inline constexpr int VideoNotCompleted = 34;  // notice: the rewarded video's reward was not earned
inline constexpr int OrderNotReady = 36;      // notice: the order cannot be completed yet
inline constexpr int CustomerSell = 43;       // customer counter caption, every line covered
inline constexpr int PricePrefix = 44;        // before a sale price
inline constexpr int NotEnoughGold = 50;      // notice: not enough gold
inline constexpr int NotEnoughGems = 52;      // notice: not enough gems
inline constexpr int PurchaseFailed = 63;     // notice: the purchase failed
inline constexpr int CustomerNotEnough = 83;  // customer counter caption, some line short
inline constexpr int NextOrderPrefix = 103;   // before the countdown to the next order
inline constexpr int StoreUnavailable = 211;  // notice: this game has no store to buy from
inline constexpr int UnlockAtLevel = 104;     // before the level on a locked decoration card
inline constexpr int IdleEarned = 105;        // before the idle gems waiting in the decoration room
inline constexpr int IdleFull = 106;          // the idle income period is over
inline constexpr int PerMinuteShort = 212;    // after the idle income rate: "/min"
inline constexpr int AwayFor = 213;           // the welcome-back popup's time away: "You were away {0}"
inline constexpr std::array<int, 17> UsedByCode = {19, 33, 34, 36, 43, 44, 50, 52, 63, 83, 103, 104, 105, 106, 211, 212, 213};
}  // namespace LanguageId
