// The catalogue loader: one data file replaced by the input (the first byte
// picks which), the others as shipped. Whatever the bytes, the load either
// succeeds with the sizes the game relies on or fails with one short message
// naming a file, and a failed load leaves the output untouched.
#include <array>
#include <map>
#include <string>

#include "FuzzTarget.h"
#include "core/data/CatalogueLoader.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/TextFile.h"

namespace {

const std::array<const char*, 9> kFiles = {
    CatalogueFiles::Language,  CatalogueFiles::Products, CatalogueFiles::Levels,
    CatalogueFiles::Orders,    CatalogueFiles::Missions, CatalogueFiles::Decorations,
    CatalogueFiles::Customers, CatalogueFiles::Flags,    CatalogueFiles::Config,
};

const std::map<std::string, std::string>& Shipped() {
    static const std::map<std::string, std::string> texts = [] {
        tb::Log::SetLevel(tb::LogLevel::Off);
        std::map<std::string, std::string> t;
        for (const char* name : kFiles) {
            std::string why;
            FUZZ_CHECK(tb::ReadTextFile(tb::Paths::AssetDir() / "data" / name, t[name], why),
                       "the shipped data is readable");
        }
        return t;
    }();
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string replaced = kFiles[data[0] % kFiles.size()];
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto& shipped = Shipped();
    const CatalogueFileReader read = [&](const std::string& name, std::string& text, std::string&) {
        text = name == replaced ? input : shipped.at(name);
        return true;
    };
    Catalogue out;
    out.listnameCustomer = {"untouched"};
    std::string error;
    if (LoadCatalogue(read, "fuzz", out, error)) {
        FUZZ_CHECK(error.empty(), "no message on success");
        FUZZ_CHECK(out.ProductCount() >= CatalogueLimits::MinProducts, "enough products");
        FUZZ_CHECK(out.MissionCount() >= CatalogueLimits::MinMissions, "enough missions");
        FUZZ_CHECK(int(out.language.Language.data.size()) >= CatalogueLimits::MinLanguageEntries,
                   "enough language entries");
    } else {
        FUZZ_CHECK(error.rfind("fuzz/", 0) == 0, "the message names the file");
        FUZZ_CHECK(error.size() < 600, "the message quotes only a short excerpt");
        FUZZ_CHECK(out.listnameCustomer.size() == 1 && out.listnameCustomer[0] == "untouched",
                   "a failed load leaves the output untouched");
    }
    return 0;
}
