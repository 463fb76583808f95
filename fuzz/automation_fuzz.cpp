// The automation command parser: each line of the input is one command for
// a running headless game. Whatever the bytes, every reply is one line of
// valid JSON with "ok", and a failure carries a non-empty "error". A stop
// request is held up, so commands that step frames break off at their first
// frame and a huge wait costs nothing; restarts are skipped (each builds a
// whole new game).
#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "FuzzTarget.h"
#include "app/Automation.h"
#include "core/data/CatalogueLoader.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/clock/FakeClock.h"
#include "platform/store/MemoryStore.h"

namespace {

struct Session {
    tb::MemoryStore store;
    tb::FakeClock clock;
    Catalogue catalogue;
    std::atomic<bool> stop{true};
    std::unique_ptr<Automation> automation;

    Session() {
        tb::Log::SetLevel(tb::LogLevel::Off);
        std::string error;
        FUZZ_CHECK(LoadCatalogue(tb::Paths::AssetDir() / "data", catalogue, error), "the shipped data loads");
        automation = std::make_unique<Automation>(store, clock, catalogue, 3);
        automation->SetStopFlag(&stop);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Session session;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const size_t end = std::min(input.find('\n'), input.size());
        const std::string line(input.substr(0, end));
        input.remove_prefix(std::min(end + 1, input.size()));
        if (line.find("restart") != std::string::npos) continue;
        const std::string reply = session.automation->Execute(line);
        FUZZ_CHECK(reply.find('\n') == std::string::npos, "a reply is one line");
        const nlohmann::json r = nlohmann::json::parse(reply, nullptr, false);
        FUZZ_CHECK(!r.is_discarded(), "a reply is valid JSON");
        FUZZ_CHECK(r.is_object() && r.contains("ok") && r["ok"].is_boolean(), "a reply has \"ok\"");
        if (!r["ok"].get<bool>())
            FUZZ_CHECK(
                r.contains("error") && r["error"].is_string() && !r["error"].get<std::string>().empty(),
                "a failure says why");
    }
    return 0;
}
