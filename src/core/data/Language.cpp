// Lookups into the translation table.
#include "core/data/Language.h"

const std::string& ItemLanguage::Text(LanguageColumn column) const {
    switch (column) {
        case LanguageColumn::eng:
            return eng;
        case LanguageColumn::vni:
            return vni;
        case LanguageColumn::cn:
            // Chinese leaves the switch, so the final return also serves a value outside the enum.
            break;
    }
    return cn;
}

// The pointer leads into data and lasts only until the table is changed.
const ItemLanguage* ExcelLanguage::Entry(int id) const {
    if (id < 0 || static_cast<size_t>(id) >= data.size()) return nullptr;
    return &data[static_cast<size_t>(id)];
}
