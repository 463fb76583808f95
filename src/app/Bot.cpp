// The bot's play: each round reads the state and does the most useful
// thing a player would do next, in a fixed order of worth (take in what is
// ready, keep every facility working, turn stock into gold and
// experience, buy the next lot), and waits for the next thing to ripen
// when there is nothing to do.
#include "app/Bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

using nlohmann::json;

namespace {

constexpr const char* kMachineRow = "CanvasFarmPopup/UIMachine/Popup/Row_";
constexpr const char* kMachineClose = "CanvasFarmPopup/UIMachine/Popup/BtnClose";
constexpr const char* kSell = "CanvasFarmPopup/UICustomer/Popup/BtnSell";
constexpr const char* kRefuse = "CanvasFarmPopup/UICustomer/Popup/BtnRefuse";
constexpr const char* kStorageList = "CanvasFarm/UIStorageHouse/List/Popup/";
constexpr const char* kStorageSell = "CanvasFarm/UIStorageHouse/Sell/Popup/";
constexpr const char* kChestVideo = "CanvasFarmPopup/UIRewardGem/Popup/BtnAds";
constexpr const char* kGoldOffer = "CanvasFarmPopup/UIRewardGold/Popup/BtnClose";
constexpr const char* kRestockClose = "CanvasFarmPopup/UIBuyMoreProduct/Popup/BtnClose";
constexpr const char* kDecorCards = "Canvas/UIDecor/PopupDeco/Scroll/Viewport/Content/Card_";

constexpr int kPile = 40;  // more units of one product than the farm ever needs at once
constexpr double kYard[2] = {0.0, -5.5};  // where the farmer starts: open ground

double Num(const json& v, double fallback = 0.0) { return v.is_number() ? v.get<double>() : fallback; }

// Units of product `id` in the snapshot. Products are keyed by their number as text, and one that
// is not listed counts as 0. The check for the key comes first because operator[] on a const
// object needs the key to exist.
int StockOf(const json& state, int id) {
    const json& stock = state["stock"];
    const std::string key = std::to_string(id);
    return stock.contains(key) ? stock[key].get<int>() : 0;
}

}  // namespace

// What the bot remembers between rounds. Nearly every decision reads the snapshot `s`, which
// Refresh replaces as a whole. Tidy calls Refresh, and WalkTo and Escape can reach it through
// Tidy, so a reference into `s` must not be used after any of these. Time() also reads `s`, so it
// stands still until the next Refresh, however long a Wait took.
struct Bot::Impl {
    std::function<std::string(const std::string&)>& execute;
    BotReport& report;
    BotOptions options;
    json s;  // the state read at the start of this round
    int lastLevel = -1;
    double lastSampleMinute = -1.0;
    double lastGold = 0.0, lastExp = 0.0;
    double lastRiseTime = 0.0;
    double nextDecorVisit = 0.0;      // game time of the next look into the decoration room
    double nextSell = 0.0;            // game time the storage may be used again
    double nextChest = 0.0;
    // The key is the customer's object and name joined by a slash. The time counts from when
    // Customers first saw the customer waiting. The entry is erased once the customer is served or
    // refused, so a later one with the same key gets a full wait.
    std::map<std::string, double> customerSince;  // waiting customer -> game time first seen waiting
    std::map<std::string, int> lockedAt;          // machine line -> level at which it showed locked
    // Besides facility names this holds customer keys, "wheel" and "lot " plus a lot's name. The
    // prefix keeps a lot's entry apart from that of a facility with the same name.
    std::map<std::string, double> skipUntil;      // facility -> game time before which it is not retried

    Impl(std::function<std::string(const std::string&)>& run, BotReport& out, const BotOptions& o)
        : execute(run), report(out), options(o) {}

    // Parsing with exceptions off gives a discarded value for bad text, which becomes an ordinary
    // refusal here. Callers therefore test "ok" and need no second path for a broken reply.
    json Run(const json& cmd) {
        json reply = json::parse(execute(cmd.dump()), nullptr, false);
        if (reply.is_discarded()) reply = json{{"ok", false}, {"error", "reply is not JSON"}};
        return reply;
    }
    bool Ok(const json& cmd) { return Run(cmd).value("ok", false); }
    // A command the bot expects to work; a refusal is recorded.
    bool Must(const json& cmd) {
        // Unlike Ok, this is for commands whose refusal is worth reporting. The list stops growing
        // at 50 entries, so a refusal repeated each round cannot swell the report.
        const json r = Run(cmd);
        if (!r.value("ok", false) && report.failures.size() < 50)
            report.failures.push_back(cmd.dump() + " -> " + r.value("error", std::string("?")));
        return r.value("ok", false);
    }
    int turn = 0;              // rounds played: where the daily round starts
    double restartedAt = 0.0;  // play time before the last restart (a new run counts from 0)
    // Play time over all runs. If a restart comes at 600 s and the new run has reached 8 s, this
    // gives 608, so waits such as nextSell and the report's minutes carry on across it.
    double Time() { return restartedAt + Num(s["time"]); }
    void Refresh() { s = Run(json{{"cmd", "state"}}); }
    void Wait(double seconds) { Run(json{{"cmd", "wait"}, {"seconds", seconds}}); }
    bool Walk(double x, double z, double timeout) {
        return Ok(json{{"cmd", "walk_to"}, {"x", x}, {"z", z}, {"timeout", timeout}});
    }
    // A walk that did not get there: a level reached on the way holds the
    // farmer still until its popup is closed, and a fence in the way is
    // gone round by the open yard in the middle of the farm.
    bool WalkTo(double x, double z, double timeout = 30.0) {
        // The remedies go from cheap to costly: the plain walk, the same after Tidy, a sidestep, a
        // detour through the yard, and last a restart. Each is followed by another try at the
        // target. Callers that expect to be stopped short use Walk instead, so that they do not
        // end in a restart.
        if (Walk(x, z, timeout)) return true;
        Tidy();
        if (Walk(x, z, timeout)) return true;
        // Tidy has just refreshed the snapshot, so this is where the farmer stands now. The
        // sidestep goes 3 units along z: from (4, 0, -6) he walks to x 4, z -3. Without a player
        // in the state the origin stands in.
        const json at = s.contains("player") ? s["player"].value("position", json::array({0.0, 0.0, 0.0}))
                                              : json::array({0.0, 0.0, 0.0});
        Walk(Num(at[0]), Num(at[2]) + 3.0, 8.0);
        if (Walk(x, z, timeout)) return true;
        Walk(kYard[0], kYard[1], 20.0);
        if (Walk(x, z, timeout)) return true;
        // Shut in (a pen's fence rose round the farmer while he crossed
        // its plot): leave the game and start it again, which puts the
        // farmer back at the farm's gate.
        Escape();
        return Walk(x, z, timeout);
    }
    void Escape() {
        // Time() must be taken before the new run's clock appears in the snapshot. Until Tidy
        // refreshes `s`, Time() would count the old run twice, so nothing between here and there
        // may call it.
        restartedAt = Time();
        Run(json{{"cmd", "restart"}});
        ++report.restarts;
        Wait(8.0);
        Tidy();
    }
    bool Click(const std::string& path) { return Ok(json{{"cmd", "click"}, {"path", path}}); }
    bool Press(const std::string& action) { return Ok(json{{"cmd", "press"}, {"action", action}}); }
    void Key(const char* key) { Run(json{{"cmd", "key"}, {"key", key}}); }
    // The bot checks this before it presses, since an action missing from the list means the
    // farmer is not where it is offered.
    bool Shows(const json& state, const char* action) {
        for (const json& a : state["actions"])
            if (a == action) return true;
        return false;
    }
    // Interface elements drawn now whose path starts with `prefix`.
    std::vector<json> Ui(const std::string& prefix) {
        // rfind with position 0 matches only at the start of the path. This is a plain text
        // prefix, so ".../Row_1" also finds ".../Row_10"; UiHas compares the whole path again for
        // that reason.
        std::vector<json> out;
        const json r = Run(json{{"cmd", "ui"}});
        for (const json& e : r["elements"])
            if (e["path"].get<std::string>().rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
    bool UiHas(const std::string& path) {
        for (const json& e : Ui(path))
            if (e["path"] == path && e.value("interactable", false)) return true;
        return false;
    }
    void Use(const char* kind) { ++report.used[kind]; }
    void Bought(const std::string& what, double price, const char* money) {
        report.purchases.push_back({Time() / 60.0, what, price, money});
    }

    // A full-screen video plays through; a new level's popup is closed
    // (it holds the farmer still) and the video after it plays through.
    void Tidy() {
        // One pass handles one thing, a video or a new level, and then reads the state again,
        // because closing a popup may start a video. The limit of 60 passes keeps a video that
        // never ends from holding the bot: at 0.5 s a pass that is 30 s.
        for (int i = 0; i < 60; ++i) {
            Refresh();
            if (s["ad"]["showing"] == true) {
                Wait(0.5);
                continue;
            }
            const int level = s.value("level", 0);
            // A level above lastLevel is the sign that a popup is open. While lastLevel is -1 no
            // level is known yet, so nothing is pressed. Raising it before the key press makes
            // sure the same level is not handled twice.
            if (lastLevel >= 0 && level > lastLevel) {
                lastLevel = level;
                Key("Space");
                Wait(1.0);
                continue;
            }
            lastLevel = level;
            break;
        }
        Record();
    }

    void Record() {
        // Runs on the current snapshot, after Tidy and after each round. It must leave lastLevel
        // alone: if it raised it, the next Tidy would no longer notice the new level and would
        // leave its popup open.
        const double t = Time();
        const int level = s.value("level", 0);
        if (!report.levelMinutes.count(level)) report.levelMinutes[level] = t / 60.0;
        if (report.tutorialMinute < 0 && s.contains("mission") && s["mission"].is_number() &&
            s["mission"].get<int>() >= 9)
            report.tutorialMinute = t / 60.0;
        // At most one sample per whole minute of play. Because lastSampleMinute starts at -1, the
        // first call takes one at once. If a long round jumps from minute 3 to minute 6, minutes 4
        // and 5 get none.
        const double minute = std::floor(t / 60.0);
        if (minute > lastSampleMinute) {
            lastSampleMinute = minute;
            report.samples.push_back({t / 60.0, level, Num(s["gold"]), Num(s["gem"])});
        }
        // A stall is time in which neither gold, experience nor level rose. The last values also
        // follow a fall, so after a purchase from 500 down to 100 gold, reaching 120 already
        // counts as a rise. A last rise at 600 s and a time of 900 s make a stall of 5 minutes.
        const double gold = Num(s["gold"]), exp = Num(s["exp"]);
        if (gold > lastGold || exp > lastExp || level > lastLevel) lastRiseTime = t;
        lastGold = gold;
        lastExp = exp;
        report.longestStallMinutes = std::max(report.longestStallMinutes, (t - lastRiseTime) / 60.0);
        report.minutesPlayed = t / 60.0;
    }

    // The count test comes first so that asking about a name does not add an empty entry for it.
    bool Skipped(const std::string& name) { return skipUntil.count(name) && skipUntil[name] > Time(); }
    void Skip(const std::string& name, double seconds) { skipUntil[name] = Time() + seconds; }

    // Returns copies, which lets callers loop over the result and call Refresh or WalkTo inside
    // the loop. The copies keep the old values, so code that needs the new state calls Of again.
    std::vector<json> Of(const char* type) {
        std::vector<json> out;
        for (const json& f : s["facilities"])
            if (f["type"] == type) out.push_back(f);
        return out;
    }

    // Over every tile of the field, in its order.
    void CrossTiles(const json& field) {
        // The short walk to each tile is not retried through WalkTo. If it failed and Tidy then
        // found a new level, the popup had held the farmer, so the tile is walked to once more. A
        // change in lastLevel is how that shows here.
        for (const json& tile : field["tiles"]) {
            const int level = lastLevel;
            const bool reached = Walk(Num(tile["position"][0]), Num(tile["position"][2]), 6.0);
            Run(json{{"cmd", "frames"}, {"n", 3}});
            Tidy();
            if (lastLevel != level && !reached) Walk(Num(tile["position"][0]), Num(tile["position"][2]), 6.0);
        }
        Run(json{{"cmd", "frames"}, {"n", 5}});
    }

    // Returns true whenever the farmer walked, even if the action was not offered, because the
    // walk has used up the round. The field is then left alone for 20 s. Only a skipped field
    // returns false, which lets Fields try the next one.
    bool WorkField(const json& f, const char* action) {
        const std::string name = f["name"];
        if (Skipped(name)) return false;
        WalkTo(Num(f["position"][0]), Num(f["position"][2]), 30.0);
        Run(json{{"cmd", "frames"}, {"n", 3}});
        Refresh();
        if (!Shows(s, action) || !Press(action)) {
            Skip(name, 20.0);
            return true;
        }
        CrossTiles(f);
        Use("field");
        return true;
    }

    bool Fields() {
        // Ripe fields come before empty ones, over all fields. The state spells the ripe status
        // "havest" for fields and trees but "harvest" for pens and machine lines; the comparisons
        // must keep each spelling, or the branch is never taken.
        for (const json& f : Of("field"))
            if (f["status"] == "havest" && WorkField(f, "Harvest")) return true;
        for (const json& f : Of("field"))
            if (f["status"] == "free" && WorkField(f, "Seed")) return true;
        return false;
    }

    bool Trees() {
        for (const json& t : Of("tree")) {
            const std::string name = t["name"];
            if (t["status"] != "havest" || Skipped(name)) continue;
            // The farmer is sent 1.2 units to the negative z side of the tree's position. The
            // short wait and the refresh are needed because Shows reads the snapshot, which would
            // otherwise date from before the walk.
            WalkTo(Num(t["position"][0]), Num(t["position"][2]) - 1.2, 30.0);
            Wait(0.3);
            Refresh();
            if (!Shows(s, "HarvestTree") || !Press("HarvestTree")) {
                Skip(name, 20.0);
                return true;
            }
            // A tree takes repeated presses, so its status is read after each one. The loop ends
            // when the tree is no longer ripe, or after 30 presses, about 16.5 s of waiting.
            for (int i = 0; i < 30; ++i) {
                Key("Space");
                Wait(0.55);
                Refresh();
                bool done = true;
                for (const json& now : Of("tree"))
                    if (now["name"] == name && now["status"] == "havest") done = false;
                if (done) break;
            }
            Use("tree");
            return true;
        }
        return false;
    }

    void ToPen(const json& p) {
        // The fence stops the farmer short of the point; the zone reaches
        // past it, so a walk that stalls there still arrives.
        if (!Walk(Num(p["position"][0]), Num(p["position"][2]) + 2.2, 6.0)) {
            Tidy();
            Walk(Num(p["position"][0]), Num(p["position"][2]) + 2.2, 6.0);
        }
        Wait(0.3);
        Refresh();
    }

    bool Pens() {
        for (const json& p : Of("pen")) {
            const std::string name = p["name"];
            if (Skipped(name)) continue;
            if (p["status"] == "harvest") {
                ToPen(p);
                if (Shows(s, "AnimalHarvest") && Press("AnimalHarvest")) {
                    Wait(1.5);
                    Use("pen");
                } else {
                    Skip(name, 20.0);
                }
                return true;
            }
            // The walk is made only if the stock covers the whole meal: with 2 units and a need of
            // 3 the pen is passed over, and the loop looks at the next one. A pen without a
            // "foodNeed" counts as needing 1.
            if (p["status"] == "hungry" && StockOf(s, p["food"]) >= p.value("foodNeed", 1)) {
                ToPen(p);
                if (Shows(s, "AnimalEat") && Press("AnimalEat")) {
                    Wait(0.5);
                    Use("pen");
                    // Feeding can bring up the restock popup. It is closed here so that it is not
                    // left open for the next job.
                    if (UiHas(kRestockClose)) Click(kRestockClose);
                } else {
                    Skip(name, 20.0);
                }
                return true;
            }
        }
        return false;
    }

    // A line can start when it is idle, not locked, and the stock (less
    // what the pens eat) covers its materials.
    bool CanProduce(const json& machine, size_t i, std::map<int, int>& stock) {
        // `stock` is passed by reference because operator[] adds a missing product as 0, which
        // then fails the test against the need. A line found locked at level 4 is passed over
        // while the level is 4 and tried again from level 5.
        const json& line = machine["lines"][i];
        if (line["status"] != "none") return false;
        const std::string key = machine["name"].get<std::string>() + "/" + std::to_string(i);
        if (lockedAt.count(key) && lockedAt[key] >= s.value("level", 0)) return false;
        for (const json& m : line["materials"])
            if (stock[m["id"].get<int>()] < m["need"].get<int>()) return false;
        return true;
    }
    std::map<int, int> SpareStock() {
        // Sets one meal aside for each pen, hungry or not. With 10 units and two pens that eat 3
        // each, 4 are left, so a line needing 5 does not start. The result may be negative, which
        // CanProduce simply reads as too little.
        std::map<int, int> stock;
        for (auto it = s["stock"].begin(); it != s["stock"].end(); ++it) stock[std::stoi(it.key())] = it.value();
        for (const json& p : Of("pen")) stock[p["food"].get<int>()] -= p.value("foodNeed", 1);
        return stock;
    }

    bool Machines() {
        // Handles one machine per round, the first with something to collect or start. The work
        // goes in two passes with a Refresh between them: collecting frees lines and adds
        // products, and the choice of what to start must see both.
        for (const json& m : Of("machine")) {
            const std::string name = m["name"];
            if (Skipped(name)) continue;
            std::map<int, int> stock = SpareStock();
            bool wanted = false;
            for (size_t i = 0; i < m["lines"].size(); ++i)
                if (m["lines"][i]["status"] == "harvest" || CanProduce(m, i, stock)) wanted = true;
            if (!wanted) continue;
            WalkTo(Num(m["position"][0]), Num(m["position"][2]) + 2.0, 20.0);
            Wait(1.0);
            bool did = false;
            for (size_t i = 0; i < m["lines"].size(); ++i) {
                const std::string row = kMachineRow + std::to_string(i);
                if (m["lines"][i]["status"] == "harvest" && Click(row + "/Unlock/BtnHarvest")) {
                    did = true;
                    Wait(0.3);
                }
            }
            Refresh();
            for (const json& now : Of("machine")) {
                if (now["name"] != name) continue;
                // The tally starts from the refreshed stock and is then kept by hand, since the
                // snapshot is not read again between starts. With 6 units and two lines that need
                // 4 each, the first start leaves 2 and the second line is passed over.
                stock = SpareStock();
                for (size_t i = 0; i < now["lines"].size(); ++i) {
                    if (!CanProduce(now, i, stock)) continue;
                    const std::string row = kMachineRow + std::to_string(i);
                    if (UiHas(row + "/Lock/Text")) {
                        // Noted per line together with the current level, so that CanProduce
                        // leaves it out until the level rises.
                        lockedAt[name + "/" + std::to_string(i)] = s.value("level", 0);
                        continue;
                    }
                    if (Click(row + "/Unlock/BtnProduce")) {
                        did = true;
                        for (const json& mat : now["lines"][i]["materials"])
                            stock[mat["id"].get<int>()] -= mat["need"].get<int>();
                        Wait(0.3);
                    }
                }
            }
            Click(kMachineClose);
            Wait(0.5);
            // If no click worked, the machine is skipped for 30 s. Otherwise it would look wanted
            // again in the next round and keep the bot from the others.
            if (did) Use("machine");
            else Skip(name, 30.0);
            return true;
        }
        return false;
    }

    bool Orders() {
        // Claims one ready order per round and closes the board again. The card is found by the
        // order's slot, not by its place in the list. Must is used for the claim because an order
        // marked ready is expected to be accepted, so a refusal belongs in the report.
        if (!s["orders"].is_object()) return false;
        for (const json& o : s["orders"]["list"]) {
            if (o["ready"] != true) continue;
            if (s["orders"]["open"] != true) {
                if (!Click("Canvas/UIMain/FarmLeft/BtnOrder")) return false;
                Wait(0.6);
            }
            const std::string card = "CanvasFarm/UIOder/Popup/Cards/Card_" + std::to_string(o["slot"].get<int>());
            if (Must(json{{"cmd", "click"}, {"path", card + "/BtnClaim"}})) Use("order");
            Wait(1.0);
            Click("CanvasFarm/UIOder/Popup/BtnClose");
            Wait(0.6);
            return true;
        }
        // Nothing is ready but the board is still open, perhaps because an earlier close did not
        // work. Closing it takes the round.
        if (s["orders"]["open"] == true) {
            Click("CanvasFarm/UIOder/Popup/BtnClose");
            Wait(0.6);
            return true;
        }
        return false;
    }

    bool Customers() {
        // A customer with a complete order is served at once; an incomplete one is passed over
        // until 180 s have gone by and is then refused. `c` points into the snapshot, so
        // everything needed later is copied before WalkTo, which may replace it.
        for (const json& c : s["customers"]) {
            if (c["status"] != "waiting") continue;
            const std::string who = c["object"].get<std::string>() + "/" + c["name"].get<std::string>();
            if (!customerSince.count(who)) customerSince[who] = Time();
            const bool complete = c["complete"] == true;
            // One that cannot be served within a few minutes is sent off, so
            // the next one can come.
            if (!complete && Time() - customerSince[who] < 180.0) continue;
            if (Skipped(who)) continue;
            const json counter = Run(json{{"cmd", "objects"}, {"name", "CustomerCounter"}})["objects"][0]["position"];
            const double cx = Num(c["position"][0]), cz = Num(c["position"][2]);
            const double dx = cx - Num(counter[0]), dz = cz - Num(counter[2]);
            // The farmer stands 0.8 units past the customer, on the side away from the counter.
            // With the customer at (3, 0) and the counter at (0, 4), the offset is (3, -4), the
            // distance 5 and the spot (3.48, -0.64). The lower bound avoids a division by zero if
            // the two coincide.
            const double d = std::max(0.01, std::hypot(dx, dz));
            WalkTo(cx + 0.8 * dx / d, cz + 0.8 * dz / d, 40.0);
            Wait(0.6);
            if (Click(complete ? kSell : kRefuse)) {
                if (complete) Use("customer");
                customerSince.erase(who);
            } else {
                Skip(who, 30.0);
            }
            Wait(1.0);
            return true;
        }
        return false;
    }

    // operator[] on the mutable snapshot gives null for a missing key, so a state without mission
    // progress counts as over too.
    bool TutorialOver() { return s["missionProgress"].is_null(); }

    bool Wheel() {
        const json& w = s["wheel"];
        if (!w.is_object() || w["freeSpin"] != true || !TutorialOver() || Skipped("wheel")) return false;
        if (!Click("Canvas/UIMain/FarmLeft/BtnWheel")) {
            // The button could not be clicked, so the round has not been used: false lets the
            // other jobs run, and the wheel is left for 60 s.
            Skip("wheel", 60.0);
            return false;
        }
        Wait(0.6);
        if (Must(json{{"cmd", "click"}, {"path", "Canvas/UIFortuneWheel/Popup/Buttons/BtnFree"}})) Use("wheel");
        // Waits up to 20 s for the wheel to stop. Tidy comes before the close button so that a
        // video or level popup is out of the way first.
        for (int i = 0; i < 40; ++i) {
            Wait(0.5);
            Refresh();
            if (s["wheel"]["spinning"] != true) break;
        }
        Wait(1.0);
        Tidy();
        Click("Canvas/UIFortuneWheel/Popup/BtnClose");
        Wait(0.6);
        Skip("wheel", 30.0);
        return true;
    }

    bool Chest() {
        for (const json& c : Of("chest")) {
            if (c["out"] != true || Time() < nextChest) continue;
            WalkTo(Num(c["position"][0]), Num(c["position"][2]), 30.0);
            Wait(0.8);
            if (Click(kChestVideo)) {
                Use("chest");
                Wait(1.0);
                Tidy();
            }
            // Set whether or not the video could be started, so a chest that does not open its
            // popup costs one walk a minute at most.
            nextChest = Time() + 60.0;
            return true;
        }
        return false;
    }

    // The cheapest lot the level allows, and its price.
    const json* NextLot(std::vector<json>& lots) {
        // The pointer returned points into `lots`, which is why the caller owns the vector and
        // must keep it alive. It is null when no unbought lot is allowed at this level. Of two
        // lots at the same price the first listed wins.
        lots = Of("lot");
        const json* best = nullptr;
        for (const json& l : lots) {
            if (l["unlocked"] == true || l.value("levelUnlock", 0) > s.value("level", 0)) continue;
            if (!best || Num(l["price"]) < Num((*best)["price"])) best = &l;
        }
        return best;
    }

    bool Lots() {
        std::vector<json> lots;
        const json* lot = NextLot(lots);
        if (!lot || Num((*lot)["price"]) > Num(s["gold"])) return false;
        const std::string name = (*lot)["name"];
        if (Skipped("lot " + name)) return false;
        const double price = Num((*lot)["price"]);
        const double x = Num((*lot)["position"][0]), z = Num((*lot)["position"][2]);
        // Used if no sign is found for this lot: the farmer then stands on the positive z side of
        // the centre.
        double signX = x, signZ = z + 1.0;
        const json locks = Run(json{{"cmd", "objects"}, {"name", "Lock"}});  // kept: the loop reads into it
        for (const json& o : locks["objects"])
            if (o["path"] == "Farm/Lots/" + name + "/Lock") {
                signX = Num(o["position"][0]);
                signZ = Num(o["position"][2]);
            }
        // Just inside the plot's edge on the sign's side: what the lot
        // brings (a pen's fence, a machine) rises over the middle of the
        // plot. A small plot (a field's) is paid nearer the sign.
        double dx = signX - x, dz = signZ - z;
        const double reach = std::hypot(dx, dz);
        // With the sign practically on the centre there is no direction to divide out, so positive
        // z is taken. Otherwise dx and dz become a unit vector from the centre towards the sign.
        if (reach < 0.05) {
            dx = 0.0;
            dz = 1.0;
        } else {
            dx /= reach;
            dz /= reach;
        }
        bool unlocked = false;
        // Two distances from the centre to try in turn. For a sign 2 units out the second is 1.8,
        // just short of it.
        const double stands[2] = {2.25, 0.9 * reach};
        for (double stand : stands) {
            WalkTo(x + stand * dx, z + stand * dz, 30.0);
            // The price in the state is taken to drop while gold is being paid in. If it has not
            // moved after five waits, 2.5 s, this spot does not pay and the next one is tried. A
            // spot that does pay gets up to 80 waits, or 40 s.
            double left = price;
            for (int i = 0; i < 80 && !unlocked; ++i) {
                Wait(0.5);
                Refresh();
                for (const json& l : Of("lot"))
                    if (l["name"] == name) {
                        unlocked = l["unlocked"] == true;
                        left = Num(l["price"]);
                    }
                if (i == 4 && left >= price) break;  // not paying here
            }
            if (unlocked) break;
        }
        if (unlocked) {
            Bought("lot " + name, price, "gold");
            Use("lot");
            Wait(1.0);
            Tidy();
            // The farmer steps outward to 3.5 units from the centre, clear of what has just risen
            // on the plot. If two walks fail he is taken to be shut in, and the game is restarted.
            if (!Walk(x + 3.5 * dx, z + 3.5 * dz, 8.0) && !Walk(x + 3.5 * dx, z + 3.5 * dz, 8.0)) Escape();
        } else {
            if (UiHas(kGoldOffer)) Click(kGoldOffer);
            Skip("lot " + name, 60.0);
        }
        return true;
    }

    // Short of gold for the next lot: the surplus goes to the storage
    // house, keeping what the pens eat and the machines use.
    bool SellSurplus() {
        // Sells one product per visit, and only with a storage house standing. There must be a
        // reason: a product above kPile, or a next lot that costs more than the gold in hand. A
        // pile is sold even when no lot is left to buy.
        if (Time() < nextSell || !TutorialOver()) return false;
        bool standing = false;
        for (const json& st : Of("storage"))
            if (st["standing"] == true) standing = true;
        if (!standing) return false;
        std::vector<json> lots;
        const json* lot = NextLot(lots);
        const double want = lot ? Num((*lot)["price"]) : 0.0;
        bool piled = false;  // a product piles up beyond any use
        for (auto it = s["stock"].begin(); it != s["stock"].end(); ++it)
            if (it.value().get<int>() > kPile) piled = true;
        if (!piled && (!lot || want <= Num(s["gold"]))) return false;
        std::set<int> inputs;
        for (const json& p : Of("pen")) inputs.insert(p["food"].get<int>());
        for (const json& m : Of("machine"))
            for (const json& line : m["lines"])
                for (const json& mat : line["materials"]) inputs.insert(mat["id"].get<int>());
        // Picks the product with the largest surplus over what is kept: 12 units of anything a pen
        // or machine uses, 2 of the rest. With 20 units of an input (8 to spare) and 11 of another
        // product (9 to spare), the second is sold.
        int id = -1, keep = 0;
        for (auto it = s["stock"].begin(); it != s["stock"].end(); ++it) {
            const int pid = std::stoi(it.key());
            const int k = inputs.count(pid) ? 12 : 2;
            if (it.value().get<int>() > k && (id < 0 || it.value().get<int>() - k > StockOf(s, id) - keep)) {
                id = pid;
                keep = k;
            }
        }
        // Set before it is known whether anything can be sold, so a fruitless look is not repeated
        // for 45 s either.
        nextSell = Time() + 45.0;
        if (id < 0) return false;
        if (!Click("Canvas/UIMain/FarmLeft/BtnStorage")) return false;
        Wait(0.6);
        const std::string item = std::string(kStorageList) + "Products/Content/Item_" + std::to_string(id) + "/BtnSell";
        if (Click(item)) {
            Wait(0.6);
            Click(std::string(kStorageSell) + "Counter/BtnMax");
            // From the maximum the counter is stepped down once for each unit to keep, so 12 or 2
            // presses.
            for (int i = 0; i < keep; ++i) Click(std::string(kStorageSell) + "Counter/BtnMinus");
            // The snapshot still dates from before the sale. The visit counts as used only if gold
            // has really risen, since a click that was accepted does not prove a sale.
            const double before = Num(s["gold"]);
            if (Click(std::string(kStorageSell) + "BtnSell")) {
                Wait(0.8);
                Refresh();
                if (Num(s["gold"]) > before) Use("storage");
            }
            Click(std::string(kStorageSell) + "BtnClose");
            Wait(0.4);
        }
        Click(std::string(kStorageList) + "BtnClose");
        Wait(0.6);
        return true;
    }

    bool InRoom() { return s.value("activeScene", 1) == 2; }

    // In the decoration room: take the idle gems, buy the first decoration
    // the gems pay for, then back to the farm.
    void DecorRoom() {
        Wait(1.5);
        Click("Canvas/UIDecor/GroupButton/Income/BtnClaim");
        Wait(0.5);
        Refresh();
        // The open button is pressed only when the shop is not already open. The refresh just
        // before makes this the state after the gems were claimed.
        if (s["decorRoom"].is_object() && s["decorRoom"]["shopOpen"] != true) {
            Click("Canvas/UIDecor/GroupButton/BtnOpen");
            Wait(1.2);
        }
        bool bought = false;
        // Goes through five tabs and stops at the first purchase, so one visit buys at most one
        // decoration.
        for (int tab = 0; tab < 5 && !bought; ++tab) {
            Click("Canvas/UIDecor/PopupDeco/Tabs/Tab" + std::to_string(tab));
            Wait(0.4);
            for (const json& e : Ui(kDecorCards)) {
                const std::string path = e["path"];
                // 14 is the length of "/Unlock/BtnBuy", so only buy buttons pass; the size test
                // keeps the subtraction from wrapping round on a shorter path.
                if (path.size() < 14 || path.compare(path.size() - 14, 14, "/Unlock/BtnBuy") != 0) continue;
                if (!e.value("interactable", false)) continue;
                const double gemBefore = Num(s["gem"]);
                if (!Click(path)) continue;
                Wait(0.5);
                Refresh();
                if (Num(s["gem"]) < gemBefore) {
                    // The purchase is named by the text between the prefix and the next slash:
                    // "Card_7/Unlock/BtnBuy" on tab 2 becomes "decoration tab 2 7". The price is
                    // the measured drop in gems, not a figure read from the card.
                    Bought("decoration tab " + std::to_string(tab) + " " + path.substr(std::string(kDecorCards).size(),
                                                                                        path.find('/', std::string(kDecorCards).size()) -
                                                                                            std::string(kDecorCards).size()),
                           gemBefore - Num(s["gem"]), "gem");
                    Use("decoration");
                    bought = true;
                    break;
                }
            }
        }
        Click("Canvas/UIMain/DecorBar/BtnBackFarm");
        Wait(8.0);
        Tidy();
        // After a purchase the room is looked at again in 5 minutes, after a visit without one in
        // 15.
        nextDecorVisit = Time() + (bought ? 300.0 : 900.0);
    }

    bool Decorations() {
        if (!TutorialOver() || Time() < nextDecorVisit || Num(s["gem"]) < 20.0) return false;
        for (const json& h : Of("main_house")) {
            WalkTo(Num(h["door"][0]), Num(h["door"][2]), 40.0);
            Wait(2.5);
            Refresh();
            if (InRoom()) DecorRoom();
            else nextDecorVisit = Time() + 300.0;
            return true;
        }
        return false;
    }

    // The last tutorial mission: walk into the house.
    bool House() {
        // Decorations waits until the tutorial is over, so this is what takes the bot into the
        // house before that, once the house shows its ring.
        for (const json& h : Of("main_house")) {
            if (h["ring"] != true || TutorialOver()) continue;
            WalkTo(Num(h["door"][0]), Num(h["door"][2]), 40.0);
            Wait(2.5);
            Refresh();
            if (InRoom()) DecorRoom();
            return true;
        }
        return false;
    }

    // Nothing to do: wait for the next thing to ripen (at most 15 s, so
    // customers and orders are seen in time).
    void Idle() {
        // The 0.2 s margin puts the next look just after the thing is ready: 4.3 s left gives a
        // wait of 4.5 s. Facilities with no time running are ignored. Waits under 1 s are raised
        // to 1.
        double next = 15.0;
        for (const json& f : s["facilities"]) {
            const double t = f.value("time", 0.0);
            if (t > 0.0) next = std::min(next, t + 0.2);
        }
        Wait(std::max(1.0, next));
    }

    void Round() {
        // Does one job at most. A job returns true when it has used the round and false to pass it
        // on, and the chain of || stops at the first true. Tidy runs first so that the jobs start
        // from a fresh snapshot.
        Tidy();
        if (InRoom()) {
            DecorRoom();
            return;
        }
        // The farm is not running yet, so its jobs would find nothing to act on; the bot waits a
        // second and looks again.
        if (s["state"] != "SceneFarm") {
            Wait(1.0);
            return;
        }
        // The rare chances first (each is gated by its price or its own
        // wait), then the daily round of the farm, which always has work.
        if (House() || Lots() || Wheel() || Chest() || SellSurplus() || Decorations()) return;
        // The daily round starts at a different kind each time, so busy
        // fields never starve the trees and machines.
        bool (Impl::*const work[])() = {&Impl::Orders, &Impl::Customers, &Impl::Fields,
                                        &Impl::Pens,   &Impl::Trees,     &Impl::Machines};
        constexpr int kinds = int(sizeof work / sizeof work[0]);
        // Turn 1 starts with Customers, turn 2 with Fields, and turn 6 is back at Orders. From its
        // start each turn goes once through all six kinds. Rounds taken by a rare chance return
        // earlier and do not move the turn on.
        ++turn;
        for (int i = 0; i < kinds; ++i)
            if ((this->*work[(turn + i) % kinds])()) return;
        Idle();
    }
};

Bot::Bot(std::function<std::string(const std::string&)> execute) : execute_(std::move(execute)) {}

// `minutes` counts from the time at the start, and a stopLevel of 0 or less means no level ends
// the play. The limits are tested between rounds, so the last round may run past them. The
// returned reference is to the bot's own report, to which a second call adds.
const BotReport& Bot::Play(const BotOptions& options) {
    Impl impl(execute_, report_, options);
    // The snapshot must be read before Time() or the level mean anything. Starting lastLevel at
    // the present level keeps it from being taken for a new one.
    impl.Refresh();
    impl.lastLevel = impl.s.value("level", 0);
    impl.lastRiseTime = impl.Time();
    const double end = impl.Time() + options.minutes * 60.0;
    while (impl.Time() < end && (options.stopLevel <= 0 || impl.s.value("level", 0) < options.stopLevel)) {
        if (impl.s.contains("failure")) {
            report_.failures.push_back("the game failed: " + impl.s["failure"].dump());
            break;
        }
        try {
            impl.Round();
        } catch (const json::exception& e) {
            // A snapshot without what the bot looked for (the farm still
            // loading after a restart): noted, and the next round looks again.
            if (report_.failures.size() < 50) report_.failures.push_back(std::string("unexpected state: ") + e.what());
            impl.Wait(1.0);
        }
        impl.Refresh();
        impl.Record();
    }
    // Lots are counted afresh from the last snapshot, so unlike the lists of purchases and
    // failures they do not add up over several calls.
    report_.lots = 0;
    report_.lotsBought = 0;
    report_.unboughtLots.clear();
    for (const json& l : impl.Of("lot")) {
        ++report_.lots;
        if (l["unlocked"] == true) ++report_.lotsBought;
        else report_.unboughtLots.push_back(l["name"]);
    }
    return report_;
}

std::string Bot::ReportJson(const BotReport& r) {
    json out;
    // Starting from an explicit array makes an empty report give [] rather than null.
    json levels = json::array();
    for (const auto& [level, minute] : r.levelMinutes) levels.push_back({{"level", level}, {"minute", minute}});
    out["levels"] = levels;
    out["tutorialMinute"] = r.tutorialMinute;
    out["minutesPlayed"] = r.minutesPlayed;
    json samples = json::array();
    for (const BotSample& x : r.samples)
        samples.push_back({{"minute", x.minute}, {"level", x.level}, {"gold", x.gold}, {"gem", x.gem}});
    out["samples"] = samples;
    json purchases = json::array();
    for (const BotPurchase& p : r.purchases)
        purchases.push_back({{"minute", p.minute}, {"what", p.what}, {"price", p.price}, {"money", p.money}});
    out["purchases"] = purchases;
    out["used"] = r.used;
    out["longestStallMinutes"] = r.longestStallMinutes;
    out["lots"] = r.lots;
    out["lotsBought"] = r.lotsBought;
    out["unboughtLots"] = r.unboughtLots;
    out["restarts"] = r.restarts;
    out["failures"] = r.failures;
    return out.dump(1);
}

std::string Bot::CurveSvg(const BotReport& r) {
    const double width = 640, height = 400, left = 50, bottom = 40, top = 20, right = 20;
    // The lower bounds of 10 minutes and 2 levels keep the scales from dividing by zero and leave
    // a readable plot for a very short play.
    double maxMinute = std::max(10.0, r.minutesPlayed);
    int maxLevel = 1;
    for (const auto& [level, minute] : r.levelMinutes) maxLevel = std::max(maxLevel, level);
    maxLevel = std::max(maxLevel, 2);
    const double plotW = width - left - right, plotH = height - top - bottom;
    // The plot area is 570 by 340. SVG's y grows downwards, so the level is turned over: level 0
    // lies at y 360 and the highest level at y 20.
    auto X = [&](double minute) { return left + plotW * minute / maxMinute; };
    auto Y = [&](double level) { return top + plotH * (1.0 - level / maxLevel); };
    std::ostringstream svg;
    char buf[160];
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    for (int l = 0; l <= maxLevel; ++l) {
        std::snprintf(buf, sizeof buf, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/>", left,
                      Y(l), width - right, Y(l));
        svg << buf << "\n";
        std::snprintf(buf, sizeof buf, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">%d</text>", left - 6, Y(l) + 4, l);
        svg << buf << "\n";
    }
    // The label spacing grows with the length: every 5 minutes up to 40, every 10 up to 120, every
    // 30 beyond. A play of 180 minutes gets seven labels, 0 to 180.
    const double step = maxMinute > 120 ? 30 : (maxMinute > 40 ? 10 : 5);
    for (double m = 0; m <= maxMinute + 1e-9; m += step) {
        std::snprintf(buf, sizeof buf, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%g</text>", X(m),
                      height - bottom + 16, m);
        svg << buf << "\n";
    }
    std::snprintf(buf, sizeof buf, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">game minutes</text>",
                  left + plotW / 2, height - 6);
    svg << buf << "\n";
    std::snprintf(buf, sizeof buf, "<text x=\"14\" y=\"%.1f\" transform=\"rotate(-90 14 %.1f)\" text-anchor=\"middle\">level</text>",
                  top + plotH / 2, top + plotH / 2);
    svg << buf << "\n";
    // Targets: the tutorial at 10, level 5 at 30, level 10 at 180 minutes.
    const double targets[][2] = {{30, 5}, {180, 10}};
    // A target outside the drawn range is left out, since its circle would fall beyond the plot.
    for (const auto& t : targets)
        if (t[0] <= maxMinute && t[1] <= maxLevel) {
            std::snprintf(buf, sizeof buf, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"5\" fill=\"none\" stroke=\"#c33\"/>",
                          X(t[0]), Y(t[1]));
            svg << buf << "\n";
        }
    svg << "<polyline fill=\"none\" stroke=\"#2a7\" stroke-width=\"2\" points=\"";
    // Draws steps rather than slopes. Each new level first adds a point at the old level and the
    // new time, then one straight above it. Level 1 at minute 0 and level 2 at minute 10 give (0,
    // 1), (10, 1), (10, 2). The value -1 means there is no point yet.
    double prevLevel = -1;
    for (const auto& [level, minute] : r.levelMinutes) {
        if (prevLevel >= 0) {
            std::snprintf(buf, sizeof buf, "%.1f,%.1f ", X(minute), Y(prevLevel));
            svg << buf;
        }
        std::snprintf(buf, sizeof buf, "%.1f,%.1f ", X(minute), Y(level));
        svg << buf;
        prevLevel = level;
    }
    // Carries the last level on to the end of play, so time without a new level shows as a flat
    // line. With no levels recorded the polyline stays empty.
    if (prevLevel >= 0) {
        std::snprintf(buf, sizeof buf, "%.1f,%.1f", X(r.minutesPlayed), Y(prevLevel));
        svg << buf;
    }
    svg << "\"/>\n</svg>\n";
    return svg.str();
}
