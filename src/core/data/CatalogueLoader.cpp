// Reads and validates the data files of the catalogue (see CatalogueLoader.h).
#include "core/data/CatalogueLoader.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/data/JsonReader.h"
#include "platform/base/Log.h"
#include "platform/base/TextFile.h"

using catalogue_json::Json;
using catalogue_json::Reader;
using Meadowgate::DecoHouse::ItemDeco;
using Meadowgate::DecoHouse::ItemRoom;
using Meadowgate::DecoHouse::ParseTypeUnlockDecoRoom;
using Meadowgate::DecoHouse::TypeUnlockDecoRoom;

namespace {

// Puts the file path in front of the reader's reason. error is written only on failure, so the
// caller clears it beforehand.
bool ReadJson(const std::filesystem::path& file, Json& out, std::string& error) {
    std::string why;
    if (tb::ReadJsonFile(file, out, why)) return true;
    error = fmt::format("{}: {}", file.generic_string(), why);
    return false;
}

// First code point of a combining diacritical mark (U+0300..U+036F) in a
// UTF-8 text, or 0. Our fonts lack some combining marks, so texts must be
// written with precomposed letters.
char32_t FindCombiningMark(const std::string& s) {
    // The loop header has no step because the advance depends on the length of each sequence; it
    // happens at the end of the body.
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 110xxxxx means 2 bytes, 1110xxxx means 3, and
        // what is left above ASCII counts as 4.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        // A sequence cut off by the end of the text ends the scan, which keeps the inner loop from
        // reading past the string.
        if (i + len > s.size()) break;
        char32_t cp = 0;
        if (len == 1) {
            cp = c;
        } else {
            // The mask drops the length bits of the lead byte, and each following byte adds six
            // bits. For CC 81 the mask is 0xFF >> 3 = 0x1F, leaving 0x0C; shifted by six and
            // joined with 0x01 this gives U+0301, a combining mark.
            cp = c & (0xFF >> (len + 1));
            for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (cp >= 0x300 && cp <= 0x36F) return cp;
        i += len;
    }
    return 0;
}

// Checks that an entry number read at `path` names an entry of the table.
bool LanguageRef(Reader& r, const LanguageData& lang, int id, const std::string& path) {
    // The bound is the table as loaded, so the language file must be parsed before a file that
    // refers to it. With 104 entries, 103 passes and 104 fails.
    const int size = static_cast<int>(lang.Language.data.size());
    if (id >= 0 && id < size) return true;
    return r.Fail(path,
                  fmt::format("{} is not a language entry (the table has entries 0 to {})", id, size - 1));
}

bool ReadLanguage(const Json& root, Reader& r, LanguageData& out) {
    // The key list has to match the fields read below: a field added to the data needs its name
    // here as well as a read.
    if (!r.Object(root, "", {"listFontTmp", "listFontTmpOutline", "data"})) return false;
    for (const char* key : {"listFontTmp", "listFontTmpOutline"}) {
        // Least and greatest size are both 3, because the loop below indexes exactly three fonts
        // and writes target[0] to target[2].
        const Json* fonts = r.Array(root, "", key, 3, 3);
        if (!fonts) return false;
        // key is a plain pointer, so it is wrapped in a string_view to compare the characters
        // instead of the addresses.
        auto& target = std::string_view(key) == "listFontTmp" ? out.listFontTmp : out.listFontTmpOutline;
        for (size_t i = 0; i < 3; ++i) {
            if (!r.TextValue((*fonts)[i], Reader::Index(key, i), target[i], false)) return false;
        }
    }
    const Json* data = r.Array(root, "", "data", CatalogueLimits::MinLanguageEntries);
    if (!data) return false;
    // The entries are appended below, so the list must start empty for an entry's index to equal
    // its position in the file.
    out.Language.data.clear();
    for (size_t i = 0; i < data->size(); ++i) {
        const Json& e = (*data)[i];
        const std::string path = Reader::Index("data", i);
        ItemLanguage item;
        if (!r.Object(e, path, {"id", "eng", "vni", "cn"})) return false;
        if (!r.Int(e, path, "id", item.id, 0)) return false;
        // References are checked against positions, so the written id must agree with the
        // position. Ids 0, 1, 3 fail at the third entry, where 3 meets position 2; a repeated or
        // misplaced entry is caught the same way.
        if (item.id != static_cast<int>(i)) {
            return r.Fail(Reader::Key(path, "id"),
                          fmt::format("{} does not match the entry's position {}", item.id, i));
        }
        for (const char* col : {"eng", "vni", "cn"}) {
            // The first letter of the column picks the member, with cn as the remaining case. text
            // is a reference, so the read below fills item directly.
            std::string& text = col[0] == 'e' ? item.eng : col[0] == 'v' ? item.vni : item.cn;
            if (!r.Text(e, path, col, text, false)) return false;
            // The returned code point serves as both the test and the value in the message. An e
            // followed by U+0301 is refused, while the single letter U+00E9 passes.
            if (char32_t mark = FindCombiningMark(text)) {
                return r.Fail(
                    Reader::Key(path, col),
                    fmt::format("contains the combining mark U+{:04X}; write the letter precomposed",
                                static_cast<unsigned>(mark)));
            }
        }
        out.Language.data.push_back(std::move(item));
    }
    return true;
}

bool ReadProducts(const Json& root, Reader& r, const LanguageData& lang, DataProduct& out) {
    if (!r.Object(root, "", {"listProduct"})) return false;
    const Json* list = r.Array(root, "", "listProduct", CatalogueLimits::MinProducts);
    if (!list) return false;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& e = (*list)[i];
        const std::string path = Reader::Index("listProduct", i);
        ItemProduct p;
        if (!r.Object(e, path,
                      {"name", "idLanguage", "price", "obj", "icon", "exp", "levelUnlock", "percent",
                       "timeProduce", "Quantity", "mesh", "mat_product"})) {
            return false;
        }
        // The chain stops at the first check that fails, so the later fields are not read and the
        // message stays that of the first problem. Order matters within it too: idLanguage must be
        // read before LanguageRef tests it.
        bool ok = r.Text(e, path, "name", p.name, false) && r.Int(e, path, "idLanguage", p.idLanguage, 0) &&
                  LanguageRef(r, lang, p.idLanguage, Reader::Key(path, "idLanguage")) &&
                  r.Real(e, path, "price", p.price, 0) && r.Text(e, path, "obj", p.obj, false) &&
                  r.Text(e, path, "icon", p.icon, false) && r.Real(e, path, "exp", p.exp, 0) &&
                  r.Int(e, path, "levelUnlock", p.levelUnlock, 1) &&
                  r.Real(e, path, "percent", p.percent, 0) &&
                  // At least one whole second: quantities divide by it.
                  r.Real(e, path, "timeProduce", p.timeProduce, 1) &&
                  // At least 1: order experience divides by it.
                  r.Int(e, path, "Quantity", p.Quantity, 1) && r.Text(e, path, "mesh", p.mesh, true) &&
                  r.Text(e, path, "mat_product", p.mat_product, true);
        if (!ok) return false;
        // The two tests differ only when exactly one text is empty, and the message then names the
        // empty one. A product with a mesh but no material is reported at mat_product.
        if (p.mesh.empty() != p.mat_product.empty()) {
            return r.Fail(Reader::Key(path, p.mesh.empty() ? "mesh" : "mat_product"),
                          "mesh and mat_product are given together or both left empty");
        }
        // Products are appended in file order, and that position becomes the id which orders refer
        // to. Inserting a product in the middle of the file therefore shifts the ids of the ones
        // after it.
        out.listProduct.push_back(std::move(p));
    }
    return true;
}

bool ReadLevels(const Json& root, Reader& r, const LanguageData& lang, std::vector<levelUp>& out) {
    if (!r.Object(root, "", {"dataLevelUp"})) return false;
    // The extra record is the placeholder for level 0: with MinLevels at 30 the file needs 31
    // records, so that level 30 has index 30.
    const Json* list = r.Array(root, "", "dataLevelUp", CatalogueLimits::MinLevels + 1);
    if (!list) return false;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& e = (*list)[i];
        const std::string path = Reader::Index("dataLevelUp", i);
        levelUp l;
        if (!r.Object(e, path,
                      {"expNeed", "rewardGold", "rewardGem", "UINew", "idName", "targetCameraView"})) {
            return false;
        }
        // These limits hold for the placeholder record 0 as well, so it too needs an expNeed of at
        // least 1.
        if (!r.Real(e, path, "expNeed", l.expNeed, 1) || !r.Int(e, path, "rewardGold", l.rewardGold, 0) ||
            !r.Int(e, path, "rewardGem", l.rewardGem, 0) ||
            !r.Text(e, path, "targetCameraView", l.targetCameraView, true)) {
            return false;
        }
        const Json* icons = r.Array(e, path, "UINew", 0);
        // idName is read only when UINew was read, so the single test of names below covers a
        // failure of either array.
        const Json* names = icons ? r.Array(e, path, "idName", 0) : nullptr;
        if (!names) return false;
        // The loop below walks both arrays with the length of icons, so a shorter idName would be
        // indexed past its end without this check.
        if (icons->size() != names->size()) {
            return r.Fail(Reader::Key(path, "idName"),
                          fmt::format("has {} entries but UINew has {}; they are parallel", names->size(),
                                      icons->size()));
        }
        for (size_t k = 0; k < icons->size(); ++k) {
            std::string icon;
            int id = 0;
            const std::string idPath = Reader::Index(Reader::Key(path, "idName"), k);
            // The number has to be read before LanguageRef can test it. Both messages share
            // idPath, which points at the single element, such as dataLevelUp[4].idName[1].
            if (!r.TextValue((*icons)[k], Reader::Index(Reader::Key(path, "UINew"), k), icon, false) ||
                !r.IntValue((*names)[k], idPath, id, 0) || !LanguageRef(r, lang, id, idPath)) {
                return false;
            }
            // Icon and name are added together and only after both passed, so the two lists of a
            // record keep equal lengths and index k joins them.
            l.UINew.push_back(std::move(icon));
            l.idName.push_back(id);
        }
        out.push_back(std::move(l));
    }
    return true;
}

// Fills three lists of the catalogue from one file. productCount is the upper bound for the
// product ids in the first order, so the products must already be loaded.
bool ReadOrders(const Json& root, Reader& r, int productCount, Catalogue& out) {
    if (!r.Object(root, "", {"dataOders", "dataOders2", "FirstOder"})) return false;
    const Json* levels = r.Array(root, "", "dataOders", 1);
    if (!levels) return false;
    // Collects the largest CountOder over the levels, which the number of slot records is compared
    // with once that list is read.
    int maxCount = 0;
    for (size_t i = 0; i < levels->size(); ++i) {
        const Json& e = (*levels)[i];
        const std::string path = Reader::Index("dataOders", i);
        DataOder d;
        if (!r.Object(e, path, {"percentProduct", "CountOder"}) ||
            !r.Int(e, path, "CountOder", d.CountOder, 1)) {
            return false;
        }
        const Json* lines = r.Array(e, path, "percentProduct", 0);
        if (!lines) return false;
        for (size_t k = 0; k < lines->size(); ++k) {
            float p = 0;
            if (!r.RealValue((*lines)[k], Reader::Index(Reader::Key(path, "percentProduct"), k), p, 0, 100)) {
                return false;
            }
            d.percentProduct.push_back(p);
        }
        maxCount = std::max(maxCount, d.CountOder);
        out.dataOders.push_back(std::move(d));
    }
    const Json* slots = r.Array(root, "", "dataOders2", 1);
    if (!slots) return false;
    // An order's place on the board selects its slot record. If the busiest level holds 6 orders,
    // 5 slot records fail here and 6 or more pass; otherwise OrderSlot would give null for the
    // last order.
    if (static_cast<int>(slots->size()) < maxCount) {
        return r.Fail("dataOders2",
                      fmt::format("has {} slots but a level holds {} orders; every order needs its "
                                  "slot record",
                                  slots->size(), maxCount));
    }
    for (size_t i = 0; i < slots->size(); ++i) {
        const Json& e = (*slots)[i];
        const std::string path = Reader::Index("dataOders2", i);
        DataOder2 s;
        if (!r.Object(e, path, {"Mutiplier", "exp"}) || !r.Int(e, path, "Mutiplier", s.Mutiplier, 1) ||
            !r.Real(e, path, "exp", s.exp, 0)) {
            return false;
        }
        out.dataOders2.push_back(s);
    }
    const Json* first = r.Array(root, "", "FirstOder", 1);
    if (!first) return false;
    for (size_t i = 0; i < first->size(); ++i) {
        const Json& e = (*first)[i];
        const std::string path = Reader::Index("FirstOder", i);
        FirstOderLine line;
        if (!r.Object(e, path, {"idProduct", "countNeed"}) ||
            !r.Int(e, path, "idProduct", line.idProduct, 0) ||
            !r.Int(e, path, "countNeed", line.countNeed, 1)) {
            return false;
        }
        // The read above already refuses negative ids, so only the upper end is left to test. With
        // 11 products, 10 passes and 11 fails.
        if (line.idProduct >= productCount) {
            return r.Fail(Reader::Key(path, "idProduct"),
                          fmt::format("{} is not a product id (the catalogue has products 0 to {})",
                                      line.idProduct, productCount - 1));
        }
        out.FirstOder.push_back(line);
    }
    return true;
}

bool ReadMissions(const Json& root, Reader& r, const LanguageData& lang, DataMission& out) {
    if (!r.Object(root, "", {"listMission"})) return false;
    const Json* list = r.Array(root, "", "listMission", CatalogueLimits::MinMissions);
    if (!list) return false;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& e = (*list)[i];
        const std::string path = Reader::Index("listMission", i);
        Mission m;
        if (!r.Object(e, path, {"name", "idLanguage", "CountNeed", "icon", "reward"}) ||
            !r.Text(e, path, "name", m.name, false) || !r.Int(e, path, "idLanguage", m.idLanguage, 0) ||
            !LanguageRef(r, lang, m.idLanguage, Reader::Key(path, "idLanguage")) ||
            !r.Int(e, path, "CountNeed", m.CountNeed, 1) || !r.Text(e, path, "icon", m.icon, false) ||
            !r.Real(e, path, "reward", m.reward, 0)) {
            return false;
        }
        // The position in the list is the mission's identifier for MissionAt, so the file order
        // decides which mission has which number.
        out.listMission.push_back(std::move(m));
    }
    return true;
}

bool ReadDecorations(const Json& root, Reader& r, const LanguageData& lang,
                     Meadowgate::DecoHouse::DataDecoRoom& out) {
    if (!r.Object(root, "", {"listItemDeco"})) return false;
    // Passing the same constant as least and greatest size makes the count exact: four slots are
    // refused just as six are.
    const Json* rooms =
        r.Array(root, "", "listItemDeco", CatalogueLimits::DecorationSlots, CatalogueLimits::DecorationSlots);
    if (!rooms) return false;
    for (size_t i = 0; i < rooms->size(); ++i) {
        const Json& e = (*rooms)[i];
        const std::string path = Reader::Index("listItemDeco", i);
        ItemRoom room;
        if (!r.Object(e, path, {"name", "idLanguage", "listDeco"}) ||
            !r.Text(e, path, "name", room.name, false) || !r.Int(e, path, "idLanguage", room.idLanguage, 0) ||
            !LanguageRef(r, lang, room.idLanguage, Reader::Key(path, "idLanguage"))) {
            return false;
        }
        // Each slot must offer at least one decoration, so number 0 exists in every loaded slot.
        const Json* decos = r.Array(e, path, "listDeco", 1);
        if (!decos) return false;
        for (size_t k = 0; k < decos->size(); ++k) {
            const Json& d = (*decos)[k];
            const std::string dpath = Reader::Index(Reader::Key(path, "listDeco"), k);
            ItemDeco deco;
            // The unlock type arrives as text and is converted only after the whole record has
            // been read, so a problem in another field is reported first.
            std::string type;
            if (!r.Object(d, dpath,
                          {"name", "idLanguage", "id", "price", "typeUnlock", "obj", "icon", "levelUnlock",
                           "idleGem"}) ||
                !r.Text(d, dpath, "name", deco.name, false) ||
                !r.Int(d, dpath, "idLanguage", deco.idLanguage, 0) ||
                !LanguageRef(r, lang, deco.idLanguage, Reader::Key(dpath, "idLanguage")) ||
                !r.Int(d, dpath, "id", deco.id, 0) || !r.Real(d, dpath, "price", deco.price, 0) ||
                !r.Text(d, dpath, "typeUnlock", type, false) || !r.Text(d, dpath, "obj", deco.obj, false) ||
                !r.Text(d, dpath, "icon", deco.icon, false) ||
                !r.Int(d, dpath, "levelUnlock", deco.levelUnlock, 1) ||
                !r.Real(d, dpath, "idleGem", deco.idleGem, 0)) {
                return false;
            }
            // An unknown spelling gives an empty optional, which becomes an error here instead of
            // falling back to a default type.
            auto parsed = ParseTypeUnlockDecoRoom(type);
            if (!parsed) {
                return r.Fail(Reader::Key(dpath, "typeUnlock"),
                              fmt::format("\"{}\" is not one of Free, Gold, Gem, Ads", type));
            }
            // The price rule below depends on the type, so the type is stored first. For Ads a
            // price of 3 passes, 2.5 fails because the cast cuts it to 2, and 0 fails the minimum.
            // Other types may have fractional or zero prices.
            deco.typeUnlock = *parsed;
            // A video count compares whole videos with the price.
            if (deco.typeUnlock == TypeUnlockDecoRoom::Ads &&
                (deco.price < 1 || deco.price != static_cast<float>(static_cast<int>(deco.price)))) {
                return r.Fail(Reader::Key(dpath, "price"),
                              fmt::format("{} is not a whole number of videos (at least 1)", deco.price));
            }
            room.listDeco.push_back(std::move(deco));
        }
        out.listItemDeco.push_back(std::move(room));
    }
    return true;
}

bool ReadCustomers(const Json& root, Reader& r, std::vector<std::string>& out) {
    if (!r.Object(root, "", {"listnameCustomer"})) return false;
    const Json* list = r.Array(root, "", "listnameCustomer", CatalogueLimits::MinCustomerNames);
    if (!list) return false;
    for (size_t i = 0; i < list->size(); ++i) {
        std::string name;
        if (!r.TextValue((*list)[i], Reader::Index("listnameCustomer", i), name, false)) return false;
        out.push_back(std::move(name));
    }
    return true;
}

bool ReadFlags(const Json& root, Reader& r, bool& testDataa) {
    // testDataa is looked up only after the root has proved to be an object with the expected
    // field.
    return r.Object(root, "", {"testDataa"}) && r.Bool(root, "", "testDataa", testDataa);
}

// config.json is shared with other services that add their own keys: only
// the keys read here are checked.
bool ReadConfig(const Json& root, Reader& r, float& defaultConfigTime) {
    // The lower bound keeps the scale above zero. Products need a timeProduce of at least 1, so
    // scaling by a value in this range leaves each time positive.
    return r.AnyObject(root, "") && r.Real(root, "", "default_Config_Time", defaultConfigTime, 0.001, 1000.0);
}

// Reads one file through `read` and hands its JSON to `parse`; messages
// name the file as "<folder>/<name>".
template <typename Fn>
bool LoadFile(const CatalogueFileReader& read, const std::string& folder, const char* name, std::string& error,
              Fn&& parse) {
    // The joined path is used for messages only; read gets the bare file name and decides itself
    // where the text comes from.
    const std::string file = folder + "/" + name;
    std::string text, why;
    Json root;
    // Parsing is tried only when the text could be read. Both steps put their reason into why, so
    // one message form covers a missing file and malformed JSON.
    if (!read(name, text, why) || !tb::ParseJsonText(text, root, why)) {
        error = fmt::format("{}: {}", file, why);
        return false;
    }
    Reader reader(file, error);
    return parse(root, reader);
}

}  // namespace

bool LoadLanguageTable(const std::filesystem::path& file, LanguageData& out, std::string& error) {
    error.clear();
    Json root;
    if (!ReadJson(file, root, error)) return false;
    Reader reader(file.generic_string(), error);
    // Parsing goes into a local table that is moved to out at the end, so a failure halfway leaves
    // the caller's old table as it was.
    LanguageData lang;
    if (!ReadLanguage(root, reader, lang)) return false;
    out = std::move(lang);
    return true;
}

bool LoadCatalogue(const std::filesystem::path& dataDir, Catalogue& out, std::string& error) {
    // Only the source of the texts differs between the two overloads; all parsing and checking is
    // done by the other one. Capturing dataDir by reference is enough because read is used only
    // during this call.
    const CatalogueFileReader read = [&](const std::string& name, std::string& text, std::string& why) {
        return tb::ReadTextFile(dataDir / name, text, why);
    };
    return LoadCatalogue(read, dataDir.generic_string(), out, error);
}

bool LoadCatalogue(const CatalogueFileReader& read, const std::string& folder, Catalogue& out, std::string& error) {
    error.clear();
    // Everything is collected in c, so a failure in a later file discards what the earlier ones
    // gave and out keeps its old contents.
    Catalogue c;
    namespace F = CatalogueFiles;
    if (!LoadFile(read, folder, F::Language, error,
                  [&](const Json& j, Reader& r) { return ReadLanguage(j, r, c.language); }))
        return false;
    // A reference into c, not a copy. It is used by the parse steps below, all of which finish
    // before c is moved.
    const LanguageData& lang = c.language;
    // Files load from left to right and the first failure skips the rest. Products must stay ahead
    // of orders: ProductCount() is evaluated when the orders are parsed and would be 0 before the
    // products are in, refusing every line of the first order.
    bool ok = LoadFile(read, folder, F::Products, error,
                       [&](const Json& j, Reader& r) { return ReadProducts(j, r, lang, c.dataProduct); }) &&
              LoadFile(read, folder, F::Levels, error,
                       [&](const Json& j, Reader& r) { return ReadLevels(j, r, lang, c.dataLevelUp); }) &&
              LoadFile(read, folder, F::Orders, error,
                       [&](const Json& j, Reader& r) { return ReadOrders(j, r, c.ProductCount(), c); }) &&
              LoadFile(read, folder, F::Missions, error,
                       [&](const Json& j, Reader& r) { return ReadMissions(j, r, lang, c.dataMission); }) &&
              LoadFile(read, folder, F::Decorations, error,
                       [&](const Json& j, Reader& r) { return ReadDecorations(j, r, lang, c.DataDeco); }) &&
              LoadFile(read, folder, F::Customers, error,
                       [&](const Json& j, Reader& r) { return ReadCustomers(j, r, c.listnameCustomer); }) &&
              LoadFile(read, folder, F::Flags, error,
                       [&](const Json& j, Reader& r) { return ReadFlags(j, r, c.testDataa); }) &&
              LoadFile(read, folder, F::Config, error,
                       [&](const Json& j, Reader& r) { return ReadConfig(j, r, c.default_Config_Time); });
    if (!ok) return false;
    // The one write to out, made after every file has passed. It replaces the whole catalogue,
    // including the set of reported bad ids, so those can be logged again. c is moved from here
    // on, so the log line reads its counts from out.
    out = std::move(c);
    tb::Log::Info("catalogue: {} products, {} levels, {} missions, {} language entries from {}",
                  out.ProductCount(), out.dataLevelUp.size(), out.MissionCount(),
                  out.language.Language.data.size(), folder);
    return true;
}
