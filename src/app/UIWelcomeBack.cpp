/*
 * Decides once per start whether to greet a returning player with a list of what is waiting, and
 * shows it. Arrival on the farm records the time away; a repeating check then waits until the farm
 * has settled and nothing else covers the screen. Gather collects the lines, Fill writes them into
 * the fixed rows, and the Go button moves the camera to the first line whose object still exists.
 * The decided flag ends the process, whether or not the popup was shown.
 */
#include "app/UIWelcomeBack.h"

#include <cmath>

#include "core/CurrencyManager.h"
#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/GameStateManager.h"
#include "core/PlayerPrefSave.h"
#include "core/data/Language.h"
#include "decoration/IdleIncome.h"
#include "farm/AnimalController.h"
#include "farm/MachineController.h"
#include "farm/MainHouse.h"
#include "farm/TreeController.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "player/CameraOverview.h"
#include "player/UILevelUp.h"
#include "rewards/AdOverlay.h"
#include "rewards/ChestManager.h"
#include "ui/BaseUI.h"
#include "ui/LanguageManager.h"
#include "ui/UIMain.h"
#include "ui/UiLayouts.h"

using Meadowgate::DecoHouse::IdleEarner;
using Meadowgate::DecoHouse::IdleIncome;
using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

namespace {

constexpr int kTreasureChestName = 62;  // "Treasure chest"
constexpr int kIdleIncomeName = 56;     // "Idle income"

std::string Say(int id) {
    // Without a language manager the text is empty, so callers need no check of their own.
    return LanguageManager::instance ? LanguageManager::instance->GetValueLanguage(id) : "";
}

const ItemProduct* ProductRecord(int id) {
    return DataManager::instance ? DataManager::instance->Product(id) : nullptr;
}

// Appends the matches of each root in each loaded scene to one list, in scene and root order.
// Gather relies on that order for its lines.
template <typename T>
std::vector<T*> AllOf(tb::Engine& engine) {
    std::vector<T*> out;
    for (const auto& scene : engine.scenes().loadedScenes())
        for (const auto& root : scene->roots()) root->GetComponentsInChildren<T>(out);
    return out;
}

// The idle gems waiting in the decoration room, from the saved moments.
float IdleGemsWaiting() {
    const DataManager* data = DataManager::instance;
    // The list of decorations comes from DataManager; without it no earner can be built, so
    // nothing is waiting.
    if (!data) return 0.0f;
    std::vector<IdleEarner> earners;
    const auto& rooms = data->DataDeco.listItemDeco;
    for (size_t id = 0; id < rooms.size(); ++id)
        for (size_t n = 0; n < rooms[id].listDeco.size(); ++n)
            if (PlayerPrefSave::CheckOwnDeco(int(id), int(n)))
                earners.push_back(
                    {rooms[id].listDeco[n].idleGem,
                     CurrencyManager::Offline(PlayerPrefSave::GetTimeSaveIdleDeco(int(id), int(n)))});
    // Uses the same earners and period as the automation's decoration state, so both arrive at the
    // same gem amount before rounding.
    return IdleIncome::Compute(CurrencyManager::Offline(PlayerPrefSave::TimeTotalIdleDeco()), earners).gem;
}

}  // namespace

std::vector<WelcomeLine> UIWelcomeBack::Gather(tb::Engine& engine) {
    // The order of the blocks below is the order of the rows, and it also decides where the Go
    // button leads: machines, pens, trees, the chest, then idle gems.
    std::vector<WelcomeLine> out;
    for (MachineController* m : AllOf<MachineController>(engine)) {
        int finished = 0;
        std::string icon;
        for (size_t i = 0; i < m->listProduce.size(); ++i) {
            if (m->listProduce[i].status != StatusMachine::harvest) continue;
            // The increment sits in the condition so that only the first finished line sets the
            // icon. If that product has no record, the icon stays empty.
            if (finished++ == 0)
                if (const ItemProduct* p = m->ProductOf(int(i))) icon = p->icon;
        }
        if (finished > 0)
            out.push_back({"machine", m->IdNameMachine, Say(m->IdNameMachine), icon, finished,
                           m->gameObject().Path(), &m->gameObject()});
    }
    for (AnimalController* pen : AllOf<AnimalController>(engine)) {
        if (pen->status != StatusAnimal::harvest) continue;
        // Counts the pieces still lying active in the pen, not the size of the list, so pieces
        // that are gone or switched off are left out.
        int pieces = 0;
        for (const auto& piece : pen->listProductHarvest)
            if (const tb::GameObject* g = piece.Get(); g && g->activeInHierarchy()) ++pieces;
        const ItemProduct* p = ProductRecord(pen->idProduct);
        // A product without a record gives the name id -1, which later tells OnChangeLaguage to
        // leave the name alone.
        out.push_back({"pen", p ? p->idLanguage : -1, p ? Say(p->idLanguage) : "", p ? p->icon : "", pieces,
                       pen->gameObject().Path(), &pen->gameObject()});
    }
    for (TreeController* tree : AllOf<TreeController>(engine)) {
        if (tree->statusTree != StatusTree::havest) continue;
        const ItemProduct* p = ProductRecord(tree->idProduct);
        out.push_back({"tree", p ? p->idLanguage : -1, p ? Say(p->idLanguage) : "", p ? p->icon : "",
                       tree->FruitsOnTree(), tree->gameObject().Path(), &tree->gameObject()});
    }
    // The chest is a single thing to open, so its count is fixed at 1 and Fill shows a mark in
    // place of a number.
    if (ChestManager* chest = ChestManager::instance; chest && chest->isShowing)
        out.push_back({"chest", kTreasureChestName, Say(kTreasureChestName), "treasure_chest", 1,
                       chest->gameObject().Path(), &chest->gameObject()});
    // Whole gems only: a fraction of one is not worth a line.
    if (const int gems = int(std::floor(IdleGemsWaiting())); gems >= 1) {
        // The gems are collected by way of the main house, so the camera target is the first one
        // found. Without a house the line is still listed, but ButtonGo passes over it.
        MainHouse* house = nullptr;
        if (auto houses = AllOf<MainHouse>(engine); !houses.empty()) house = houses.front();
        out.push_back({"idleGems", kIdleIncomeName, Say(kIdleIncomeName), "gem", gems,
                       house ? house->gameObject().Path() : "", house ? &house->gameObject() : nullptr});
    }
    return out;
}

void UIWelcomeBack::Awake() {
    popup = gameObject().GetComponent<BaseUI>();
}

void UIWelcomeBack::OnEnable() {
    // Registered on each enable and removed on each disable; the two methods must stay in step, or
    // a listener would be added twice or left behind.
    EventDispatcher::Instance().RegisterListener<EventID::OnAnimationEndLoading>(
        this, &UIWelcomeBack::OnAnimationEndLoading);
    EventDispatcher::Instance().RegisterListener<EventID::OnChangeLaguage>(this,
                                                                           &UIWelcomeBack::OnChangeLaguage);
    if (tb::Button* b = btnGo.Get()) {
        // Remembers the very button that received the handler, so OnDisable takes it off that one
        // even if btnGo has been pointed elsewhere since.
        boundGo_ = btnGo;
        goHandler_ = b->onClick.Add([this] { ButtonGo(); });
    }
    if (tb::Button* b = btnClose.Get()) {
        boundClose_ = btnClose;
        closeHandler_ = b->onClick.Add([this] {
            if (BaseUI* p = popup.Get()) p->HidePopup(true);
        });
    }
    // The check runs only while the question is open. Disabling the object stops it, and enabling
    // it again starts a new one unless the decision has been made.
    if (!decided)
        check_ =
            engine().scheduler().Interval(*this, tb::Until::Inactive, kCheckSeconds, [this] { Check(); });
}

void UIWelcomeBack::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnAnimationEndLoading>(
        this, &UIWelcomeBack::OnAnimationEndLoading);
    EventDispatcherExtension::RemoveListener<EventID::OnChangeLaguage>(this, &UIWelcomeBack::OnChangeLaguage);
    if (tb::Button* b = boundGo_.Get()) b->onClick.Remove(goHandler_);
    if (tb::Button* b = boundClose_.Get()) b->onClick.Remove(closeHandler_);
    boundGo_.Reset();
    boundClose_.Reset();
    check_.Dispose();
}

void UIWelcomeBack::OnAnimationEndLoading() {
    // Only the first arrival on the farm counts. Later loads, and loads of other scenes, leave the
    // recorded moment and the time away as they are.
    if (decided || arrivedAt_ >= 0.0 || GameStateManager::CurrentState() != GameState::SceneFarm) return;
    arrivedAt_ = engine().time().time();
    // Measured as the farm arrives, with the machines' catch-up, so both
    // count the same time away.
    awaySeconds = std::max(0, CurrencyManager::Offline(PlayerPrefSave::TimeExit()));
    // Too short an absence settles the matter at once; the next check then only stops itself.
    if (awaySeconds < kMinAwaySeconds) decided = true;
}

// The settings stay reachable over the popup: a new language redraws its lines.
void UIWelcomeBack::OnChangeLaguage() {
    // Lines exist only once Gather has found something, so before that there is nothing to
    // translate. Afterwards only the names are looked up again; counts and targets stay as
    // gathered.
    if (lines.empty()) return;
    for (WelcomeLine& line : lines)
        if (line.idName >= 0) line.name = Say(line.idName);
    Fill();
}

// Runs at a fixed interval until a decision is made. Each early return before the flag is set
// means "ask again next time", while each one after it is final for this start.
void UIWelcomeBack::Check() {
    if (decided) {
        check_.Dispose();
        return;
    }
    // Both conditions are needed: the arrival stays recorded after the player leaves the farm, so
    // the current state is tested again each time.
    if (GameStateManager::CurrentState() != GameState::SceneFarm || arrivedAt_ < 0.0) return;
    tb::Engine& e = engine();
    if (e.time().time() - arrivedAt_ < kSettleSeconds) return;
    // A video on screen only postpones the popup; the next check looks again.
    if (AdOverlay::VideoOnScreen(e)) return;
    for (const MachineController* m : AllOf<MachineController>(e))
        if (!m->IsLoaded()) return;  // the catch-up has not run yet
    // A level-up popup goes first. Waiting here keeps the two from being shown together.
    for (const UILevelUp* levelUp : AllOf<UILevelUp>(e))
        if (const BaseUI* p = levelUp->popup.Get(); p && p->IsShown()) return;
    // Set before the mission and content tests, so a player still in the tutorial, or one with
    // nothing waiting, is not asked about again later in the same run.
    decided = true;
    check_.Dispose();
    if (PlayerPrefSave::IdMissionCurrent() < kFirstMissionAfterTutorial) return;
    lines = Gather(e);
    if (lines.empty()) return;  // nothing to act on: no popup to tap away
    // The rows are filled and sized before the popup opens, so it never appears with the layout's
    // own texts.
    Fill();
    if (BaseUI* p = popup.Get()) p->ShowPopup(true);
}

void UIWelcomeBack::Fill() {
    if (tb::Text* t = txtAway.Get()) {
        std::string text = Say(LanguageId::AwayFor);
        std::string time = CurrencyManager::ConvertTime(awaySeconds);
        while (!time.empty() && time.back() == ' ') time.pop_back();  // "1h " for a whole hour
        // Replaces the three characters of the placeholder with the time. A translation without
        // "{0}" is shown as it is.
        if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, time);
        t->text = text;
    }
    // The list is as tall as its rows, and the popup (sized by its content) follows.
    const size_t shown = std::min(rows.size(), lines.size());
    if (tb::GameObject* first = rows.empty() ? nullptr : rows.front().Get())
        if (tb::GameObject* list = first->parent()) {
            tb::RectTransform& rect = tb::RectOf(*list);
            // There is one gap fewer than rows, so 3 rows take 3 heights and 2 gaps. The test for
            // zero matters because the count is unsigned, and subtracting 1 from 0 would wrap to a
            // huge number.
            const float height = float(shown) * kRowHeight + float(shown > 0 ? shown - 1 : 0) * kRowSpacing;
            rect.SetSizeDelta({rect.sizeDelta().x, height});
        }
    for (size_t i = 0; i < rows.size(); ++i) {
        tb::GameObject* row = rows[i].Get();
        if (!row) continue;
        // Rows are reused between calls, so one without a line must be switched off and one with a
        // line switched on again.
        row->SetActive(i < lines.size());
        if (i >= lines.size()) continue;
        const WelcomeLine& line = lines[i];
        // The row's parts are found by child name, so renaming "Icon", "Name" or "Count" in the
        // layout would leave that part unfilled without an error.
        if (tb::GameObject* icon = row->Find("Icon"))
            if (auto* image = icon->GetComponent<tb::Image>()) image->sprite = line.icon;
        if (tb::GameObject* name = row->Find("Name"))
            if (auto* text = name->GetComponent<tb::Text>()) text->text = line.name;
        if (tb::GameObject* count = row->Find("Count"))
            if (auto* text = count->GetComponent<tb::Text>())
                text->text = line.kind == "chest" ? std::string("\xEF\x80\x8C")
                                                  : "\xC3\x97" + std::to_string(line.count);
    }
}

bool UIWelcomeBack::IsShown() const {
    const BaseUI* p = popup.Get();
    // Also false before Awake has found the popup, or when the object carries no BaseUI.
    return p && p->IsShown();
}

void UIWelcomeBack::ButtonGo() {
    // Closed first and in every case, even when no line has a target left to show.
    if (BaseUI* p = popup.Get()) p->HidePopup(true);
    for (const WelcomeLine& line : lines) {
        tb::GameObject* target = line.target.Get();
        if (!target) continue;  // gone meanwhile (the farm was left)
        if (CameraOverview::instance) CameraOverview::instance->ViewTargetTutorial(target->transform());
        return;
    }
}

// Points the copied handles at the clone's own children; otherwise its buttons and rows would
// still be those of the original.
void UIWelcomeBack::OnCloned(const tb::CloneMap& map) {
    map.Remap(popup);
    map.Remap(txtAway);
    for (auto& row : rows) map.Remap(row);
    map.Remap(btnGo);
    map.Remap(btnClose);
    // Cleared and not remapped: the clone has added no handlers yet, so its OnDisable must not
    // remove any from the original's buttons.
    boundGo_.Reset();
    boundClose_.Reset();
}

void UIWelcomeBack::RegisterLayout(tb::UiLayoutLoader& loader) {
    // The field names are shared by the first pass; the second pass spells them out again, so a
    // new field has to be added in both.
    static const char* const kPaths[] = {"txtAway", "rows", "btnGo", "btnClose"};
    loader.Register<UIWelcomeBack>(
        "UIWelcomeBack",
        [](UIWelcomeBack&, tb::UiFieldReader& r) {
            std::string ignored;
            // The first pass only reads each key as a path and drops the value, as the objects may
            // not all exist yet. The second pass turns the paths into handles.
            for (const char* k : kPaths) r.Path(k, ignored);
        },
        [](UIWelcomeBack& c, tb::UiFieldReader& r) {
            // A field absent from the layout gives null and its handle stays empty, which the rest
            // of the class allows for.
            auto object = [&r](const char* k) { return r.Has(k) ? r.Object(k) : nullptr; };
            if (tb::GameObject* o = object("txtAway")) c.txtAway = o->GetComponent<tb::Text>();
            if (tb::GameObject* o = object("btnGo")) c.btnGo = o->GetComponent<tb::Button>();
            if (tb::GameObject* o = object("btnClose")) c.btnClose = o->GetComponent<tb::Button>();
            c.rows.clear();
            // "rows" names the container; its direct children become the rows in their order, up
            // to kMaxRows. The list is cleared first so that a second pass cannot double it.
            if (tb::GameObject* list = object("rows"))
                for (int i = 0; i < list->childCount() && i < kMaxRows; ++i)
                    c.rows.push_back(list->GetChild(i));
        });
}

tb::GameObject& BuildWelcomeBack(tb::GameObject& canvas) {
    tb::UiLayoutLoader loader;
    RegisterGameUiComponents(loader);
    // The popup's own type is added to the common interface types before LoadScreen, which needs
    // it to read the "welcome_back" layout.
    UIWelcomeBack::RegisterLayout(loader);
    tb::GameObject& popup = LoadScreen(loader, "welcome_back", canvas);
    for (int i = 0; i < canvas.childCount(); ++i) {
        if (canvas.GetChild(i)->GetComponent<UIMain>()) {
            // Placed directly after the main interface among the canvas's children, and so ahead
            // of the siblings that followed it. Without a UIMain child the popup stays where
            // loading put it.
            popup.SetSiblingIndex(i + 1);
            break;
        }
    }
    return popup;
}
