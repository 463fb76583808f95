/*
 * Shows every loaded model and every icon as numbered pages, for looking over the art outside the
 * game. RunGallery sets up an engine of its own on the platform's window and renderer, has
 * BuildGallery lay out the whole scene once, then steps it until quit, Escape or a frame limit.
 * Model pages stand side by side along world x and come first in the numbering; icon pages are
 * full-canvas sheets after them. GalleryDirector holds the current page and each frame turns it
 * into a camera position, sheet opacities, a title and label positions. BuildGallery fills the
 * director's public fields, so they must be set before the first step.
 */
#include "app/Gallery.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"
#include "app/Platform.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/TextFile.h"
#include "platform/clock/FakeClock.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryStore.h"
#include "platform/text/TextSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBatchAdapter.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/UiSystem.h"
#include "platform/view/MeshRenderer.h"
#include "platform/view/SceneView.h"
#include "platform/window/Window.h"

namespace {

constexpr int kColumns = 4;
constexpr int kRows = 5;
constexpr int kPerPage = kColumns * kRows;
constexpr float kCell = 2.45f;             // metres between model centres across
constexpr float kRowStep = 3.0f;           // and from row to row
constexpr float kModelSize = 1.9f;         // the largest side of every model, scaled
// The outer columns sit 3.675 m either side of a page centre and models are at most 1.9 m wide, so
// about 6.75 m of empty meadow separates neighbouring pages.
constexpr float kPageStride = 16.0f;       // metres between page centres
constexpr int kIconColumns = 6;
constexpr int kIconsPerPage = kIconColumns * 9;

constexpr glm::vec4 kCream{0.965f, 0.906f, 0.784f, 1.0f};
constexpr glm::vec4 kWhite{0.984f, 0.969f, 0.937f, 1.0f};
constexpr glm::vec4 kWood{0.690f, 0.478f, 0.290f, 1.0f};
constexpr glm::vec4 kInk{0.227f, 0.180f, 0.157f, 1.0f};

std::string Spaced(std::string name) {
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

// Starts with centred text that takes no pointer hits; callers adjust the returned component, as
// the model labels do with their alignment.
tb::Text& AddText(tb::GameObject& g, const std::string& text, float size, glm::vec4 colour, const char* font) {
    auto& t = g.AddComponent<tb::Text>();
    t.text = text;
    t.fontSize = size;
    t.color = colour;
    t.font = font;
    t.alignment = tb::TextAnchor::MiddleCenter;
    t.raycastTarget = false;
    return t;
}

// One model standing on the meadow and the label under it.
struct Exhibit {
    tb::Handle<tb::GameObject> model;
    tb::Handle<tb::GameObject> label;
    // World point the label hangs from; it is projected to the screen again every frame.
    glm::vec3 foot{0.0f};
    int page = 0;
};

// Turns the pages: moves the camera, fades the icon sheets in and out and
// keeps the model names under their models.
class GalleryDirector : public tb::Component {
    TB_COMPONENT(GalleryDirector)
public:
    int modelPages = 1;
    int iconPages = 0;
    std::vector<Exhibit> exhibits;
    std::vector<tb::Handle<tb::CanvasGroup>> iconSheets;
    tb::Handle<tb::Text> title;
    tb::Handle<tb::Canvas> canvas;

    // Must stay above zero, since Update and Turn take remainders by it; BuildGallery ensures that
    // with at least one model page.
    int Pages() const { return modelPages + iconPages; }
    // Holds one page still (the first page is 0).
    void Hold(int page) {
        manual_ = true;
        page_ = std::clamp(page, 0, Pages() - 1);
        // Puts the camera on the page at once instead of letting it glide there. Icon pages have
        // no place in the world, so the camera waits at the last model page.
        focusX_ = float(std::min(page_, modelPages - 1)) * kPageStride;
    }

    void Update() override {
        // The UiSystem service must exist, which RunGallery sees to; its input may be null, and
        // then the pages only turn by themselves.
        const tb::Input* input = engine().GetService<tb::UiSystem>()->input();
        if (input && input->GetKeyDown(tb::Key::Right)) Turn(+1);
        if (input && input->GetKeyDown(tb::Key::Left)) Turn(-1);
        // Counts whole page periods since the start and wraps: with 3 pages, periods 0, 1, 2, 3
        // show pages 0, 1, 2, 0.
        if (!manual_) page_ = int(engine().time().time() / kGalleryPageSeconds) % Pages();
    }

    void LateUpdate() override {
        const float dt = float(engine().time().deltaTime());
        const float goal = float(std::min(page_, modelPages - 1)) * kPageStride;
        // Covers a share of the remaining distance each frame: at dt 0.02 that is a tenth, so a 16
        // m page turn starts with a 1.6 m move. The cap at 1 keeps a long frame from overshooting.
        focusX_ += (goal - focusX_) * std::min(1.0f, dt * 5.0f);
        tb::SceneView* view = engine().GetService<tb::SceneView>();
        if (view) {
            // The farm's follow camera: behind and above its target, looking down.
            const glm::vec3 target(focusX_, 0.0f, 5.6f);
            tb::CameraPose pose;
            pose.position = target + glm::vec3(0.0f, 22.0f, -14.0f);
            const glm::vec3 forward = glm::normalize(target - pose.position);
            pose.rotation = glm::quatLookAtLH(forward, glm::vec3(0, 1, 0));
            pose.fieldOfView = 40.0f;
            view->SetCamera(pose);
        }
        for (int i = 0; i < int(iconSheets.size()); ++i) {
            tb::CanvasGroup* sheet = iconSheets[size_t(i)].Get();
            if (!sheet) continue;
            // Sheet i belongs to page modelPages + i, so the order of iconSheets must follow the
            // page order.
            const float want = page_ == modelPages + i ? 1.0f : 0.0f;
            sheet->alpha += (want - sheet->alpha) * std::min(1.0f, dt * 8.0f);
            // The easing alone would only creep towards its goal; the last hundredth is snapped so
            // that a sheet ends fully hidden or fully opaque.
            if (std::abs(sheet->alpha - want) < 0.01f) sheet->alpha = want;
        }
        if (tb::Text* t = title.Get()) {
            // Numbers start at 1 within each group: with 4 model pages, page_ 5 reads as icon page
            // 2.
            t->text = page_ < modelPages ? fmt("Models", page_ + 1, modelPages) : fmt("Icons", page_ - modelPages + 1, iconPages);
        }
        // Comes after SetCamera so that the labels are projected with this frame's camera and
        // don't trail behind the models.
        PlaceLabels(view);
    }

private:
    static std::string fmt(const char* what, int page, int pages) {
        return std::string(what) + "  " + std::to_string(page) + " / " + std::to_string(pages);
    }
    void Turn(int by) {
        manual_ = true;
        // Adding Pages() keeps the left operand from going negative: from page 0 of 5, a step back
        // gives (0 - 1 + 5) % 5 = 4, the last page.
        page_ = (page_ + by + Pages()) % Pages();
    }
    void PlaceLabels(tb::SceneView* view) {
        tb::Canvas* c = canvas.Get();
        if (!view || !c) return;
        const bool modelsShown = page_ < modelPages;
        // Only the pages in sight are drawn: software GL has no triangles to spare.
        const float focusPage = modelsShown ? focusX_ / kPageStride : -10.0f;
        for (const Exhibit& e : exhibits) {
            // At rest on page 2 the neighbours are exactly 1 away and stay off; halfway to page 3
            // the focus is 2.5 and both pages are drawn.
            if (tb::GameObject* model = e.model.Get()) model->SetActive(std::abs(float(e.page) - focusPage) < 1.0f);
            tb::GameObject* label = e.label.Get();
            if (!label) continue;
            const glm::vec3 screen = view->WorldToScreenPoint(e.foot);
            // A point behind the camera can still project to a plausible x, hence the depth test.
            // The 80 pixel margin keeps a label whose centre has just left the picture, as part of
            // its text may still be in view.
            const bool visible = modelsShown && screen.z > 0.0f && screen.x > -80.0f &&
                                 screen.x < float(view->width()) + 80.0f;
            label->SetActive(visible);
            if (visible) tb::RectOf(*label).SetCanvasPosition(c->ScreenToCanvas(glm::vec2(screen)));
        }
    }

    int page_ = 0;
    // Set by Hold or an arrow key and not cleared again, so the timed page turning stops for good.
    bool manual_ = false;
    // World x the camera is aimed at; it trails the chosen page while gliding, and model
    // visibility follows it rather than page_.
    float focusX_ = 0.0f;
};

// The icon names of the icon table, in its order.
std::vector<std::string> IconNames() {
    std::vector<std::string> names;
    nlohmann::json doc;
    std::string why;  // Icons::Load has reported a broken table already
    // A table that can't be read gives an empty list, and so a gallery without icon pages.
    if (!tb::ReadJsonFile(tb::Paths::AssetDir() / "models" / "icons" / "icons.json", doc, why)) return names;
    // nlohmann::json keeps object keys sorted, so the icons come out alphabetically whatever their
    // order in the file.
    if (doc.is_object() && doc.contains("icons") && doc["icons"].is_object())
        for (auto it = doc["icons"].begin(); it != doc["icons"].end(); ++it) names.push_back(it.key());
    return names;
}

void BuildGallery(tb::Scene& scene, tb::Renderer& renderer, const tb::UiSpriteLookup* sprites,
                  const std::vector<std::string>& iconNames) {
    std::vector<tb::ModelId> models;
    // Walks the ids from 1 up to the first one without a model, so it relies on the ids having no
    // gaps.
    for (tb::ModelId id = 1; renderer.GetModel(id); ++id) models.push_back(id);
    // Rounds up: 41 models need 3 pages. Without any models there is still one empty page, which
    // gives the camera a place to stand.
    const int modelPages = std::max(1, int((models.size() + kPerPage - 1) / kPerPage));
    const int iconPages = int((iconNames.size() + kIconsPerPage - 1) / kIconsPerPage);

    auto& world = scene.CreateObject("Meadow");
    // Ground tiles lie 10 m apart and start and end well outside the outermost pages, so the
    // meadow also fills the view beside them: one page gets tile centres from x -25 to 25.
    for (int tx = -2; tx <= modelPages * 2 + 1; ++tx)
        for (int tz = -1; tz <= 2; ++tz) {
            auto& tile = world.CreateChild("Ground");
            tile.AddComponent<tb::MeshRenderer>("ground_tile");
            tile.transform().SetLocalPosition({float(tx) * 10.0f - 5.0f, 0.0f, float(tz) * 10.0f});
        }

    auto& canvasObject = scene.CreateObject("Canvas");
    auto& canvas = canvasObject.AddComponent<tb::Canvas>();
    canvas.SetMatchWidthOrHeight(0.5f);
    auto& director = canvasObject.AddComponent<GalleryDirector>();
    director.modelPages = modelPages;
    director.iconPages = iconPages;
    director.canvas = &canvas;

    auto& labels = tb::CreateUiObject(canvasObject, "Labels");
    tb::RectOf(labels).SetAnchors({0, 0}, {1, 1});
    tb::RectOf(labels).SetSizeDelta({0, 0});
    for (size_t i = 0; i < models.size(); ++i) {
        const tb::ModelData& data = *renderer.GetModel(models[i]);
        // Model 27, for example, is on page 1 in slot 7, which is column 3 of row 1.
        const int page = int(i) / kPerPage, slot = int(i) % kPerPage;
        const int col = slot % kColumns, row = slot / kColumns;
        const glm::vec3 extent = data.boundsMax - data.boundsMin;
        // Fits the model by its largest side, with height counted at 0.8, so a tall model may
        // reach 2.375 m while the footprint stays within 1.9 m. The 0.05 floor avoids dividing by
        // zero for a model without extent.
        const float scale = kModelSize / std::max({extent.x, extent.z, extent.y * 0.8f, 0.05f});
        const glm::vec3 centre = (data.boundsMin + data.boundsMax) * 0.5f;
        // The 1.5 centres four columns and has to change along with kColumns. Row 0 gets the
        // largest z, farthest from the camera, so it appears at the top. Model 27 lands at x 16 +
        // 1.5 * 2.45 = 19.675 and z 9.
        const glm::vec3 spot(float(page) * kPageStride + (float(col) - 1.5f) * kCell, 0.0f,
                             float(kRows - 1 - row) * kRowStep);
        auto& exhibit = world.CreateChild(data.name);
        exhibit.AddComponent<tb::MeshRenderer>(data.name);
        exhibit.transform().SetLocalScale(glm::vec3(scale));
        // Cancels the model's own origin: the middle of its bounds goes over the spot and its
        // lowest point onto the ground. The offset is scaled too, because the bounds are in
        // unscaled model units.
        exhibit.transform().SetLocalPosition(spot - glm::vec3(centre.x, data.boundsMin.y, centre.z) * scale);

        auto& label = tb::CreateUiObject(labels, data.name);
        auto& rect = tb::RectOf(label);
        rect.SetAnchors({0, 0}, {0, 0});
        // With the pivot at the top centre, the text hangs below the projected point and grows
        // downwards.
        rect.SetPivot({0.5f, 1.0f});
        rect.SetSizeDelta({230, 70});
        tb::Text& t = AddText(label, Spaced(data.name), 28, kWhite, "Bold");
        t.outlineColor = kInk;
        t.outlineWidth = 3.0f;
        t.lineSpacing = 0.9f;
        t.alignment = tb::TextAnchor::UpperCenter;
        // The label point lies 0.8 m nearer the camera than the model's centre, which puts the
        // name below the model in the picture.
        director.exhibits.push_back({&exhibit, &label, spot + glm::vec3(0.0f, 0.0f, -0.8f), page});
    }

    for (int p = 0; p < iconPages; ++p) {
        auto& sheet = tb::CreateUiObject(canvasObject, "Icons" + std::to_string(p + 1));
        tb::RectOf(sheet).SetAnchors({0, 0}, {1, 1});
        tb::RectOf(sheet).SetSizeDelta({0, 0});
        auto& group = sheet.AddComponent<tb::CanvasGroup>();
        // Starts hidden; LateUpdate fades the sheet in when its page comes up.
        group.alpha = 0.0f;
        sheet.AddComponent<tb::Image>().color = kCream;
        director.iconSheets.push_back(&group);
        auto& grid = tb::CreateUiObject(sheet, "Grid");
        tb::RectOf(grid).SetAnchors({0, 0}, {1, 1});
        // Shortened by 200 and moved down by 100, so the space is freed at the top, where the
        // title ribbon reaches down to 140.
        tb::RectOf(grid).SetSizeDelta({0, -200});
        tb::RectOf(grid).SetAnchoredPosition({0, -100});
        auto& layout = grid.AddComponent<tb::GridLayoutGroup>();
        // Six columns take 6 * 168 + 5 * 12 = 1068 units across, and nine rows 9 * 176 + 8 * 12 =
        // 1680 down, before padding. Changing the cell size or kIconsPerPage must keep this within
        // the canvas.
        layout.cellSize = {168, 176};
        layout.spacing = {12, 12};
        layout.constraint = tb::GridLayoutGroup::Constraint::FixedColumnCount;
        layout.constraintCount = kIconColumns;
        layout.childAlignment = tb::TextAnchor::UpperCenter;
        layout.padding = {0, 0, 24, 0};
        // The last sheet may be partly filled: with 60 icons, sheet 1 holds 54 to 59.
        for (int i = p * kIconsPerPage; i < std::min(int(iconNames.size()), (p + 1) * kIconsPerPage); ++i) {
            auto& card = tb::CreateUiObject(grid, iconNames[size_t(i)]);
            auto& back = card.AddComponent<tb::Image>();
            back.color = kWhite;
            back.cornerRadius = 24;
            auto& icon = tb::CreateUiObject(card, "Icon");
            tb::RectOf(icon).SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
            tb::RectOf(icon).SetPivot({0.5f, 1.0f});
            tb::RectOf(icon).SetAnchoredPosition({0, -8});
            tb::RectOf(icon).SetSizeDelta({112, 112});
            auto& picture = icon.AddComponent<tb::Image>();
            picture.sprite = iconNames[size_t(i)];
            picture.preserveAspect = true;
            auto& name = tb::CreateUiObject(card, "Name");
            tb::RectOf(name).SetAnchors({0, 0}, {1, 0});
            tb::RectOf(name).SetPivot({0.5f, 0.0f});
            tb::RectOf(name).SetAnchoredPosition({0, 4});
            tb::RectOf(name).SetSizeDelta({-8, 60});
            tb::Text& t = AddText(name, Spaced(iconNames[size_t(i)]), 28, kInk, "Regular");
            t.bestFit = true;
            t.bestFitMinSize = 28;
            t.bestFitMaxSize = 28;
            t.lineSpacing = 0.85f;
        }
        (void)sprites;
    }

    // The page title on a wood ribbon across the top.
    auto& ribbon = tb::CreateUiObject(canvasObject, "Title");
    auto& ribbonRect = tb::RectOf(ribbon);
    ribbonRect.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    ribbonRect.SetPivot({0.5f, 1.0f});
    ribbonRect.SetAnchoredPosition({0, -28});
    ribbonRect.SetSizeDelta({640, 112});
    auto& ribbonImage = ribbon.AddComponent<tb::Image>();
    ribbonImage.color = kWood;
    ribbonImage.cornerRadius = 40;
    ribbonImage.borderWidth = 6;
    ribbonImage.borderColor = kWhite;
    auto& titleObject = tb::CreateUiObject(ribbon, "Text");
    tb::RectOf(titleObject).SetAnchors({0, 0}, {1, 1});
    tb::RectOf(titleObject).SetSizeDelta({0, 0});
    // Left empty here, since the director writes the title every frame.
    tb::Text& title = AddText(titleObject, "", 56, kWhite, "Bold Outline");
    title.outlineColor = kInk;
    director.title = &title;
}

}  // namespace

// Returns 0 when closed or when the frame limit is reached, 1 when the scene or the screenshot
// fails, and 2 when there is nothing to draw on.
int RunGallery(Platform& platform, const Options& options) {
    if (!platform.window || !platform.renderer || !platform.uiAdapter || !platform.text) {
        std::fprintf(stderr, "tillbrook: the gallery needs a picture (a window or --offscreen)\n");
        return 2;
    }
    // The engine keeps pointers to the store and the clock, so both are declared before it and
    // outlive it; the UI and the view use the engine and come after it for the same reason.
    tb::MemoryStore store;
    tb::FakeClock clock;
    tb::Engine engine(tb::EngineConfig{&store, &clock, 1});
    tb::UiSystem ui(engine, platform.input);
    ui.SetTextEngine(platform.uiText);
    ui.SetSprites(platform.sprites);
    tb::SceneView view(engine, *platform.renderer);
    view.environment() = FarmEnvironment();
    view.environment().fog.enabled = false;
    view.environment().sun.shadowRadius = 26.0f;
    tb::UiDrawList drawList;
    view.AddPass([&](tb::Renderer& renderer) {
        ui.BuildDrawList(drawList);
        // Synced between building and submitting, so that glyphs the new draw list needs are in
        // the atlas before it is drawn.
        platform.uiAdapter->SyncGlyphAtlas(platform.text->Atlas());
        platform.uiAdapter->Submit(drawList, renderer.Ui());
    });

    const std::vector<std::string> iconNames = IconNames();
    engine.scenes().RegisterScene(0, "Gallery", [&](tb::Scene& s) {
        BuildGallery(s, *platform.renderer, platform.sprites, iconNames);
    });
    tb::Scene* scene = engine.scenes().LoadScene(0);
    // The option counts pages from 1 and Hold from 0. Hold clamps, so a number past the end shows
    // the last page.
    if (scene && options.page)
        if (auto* director = engine.scenes().FindObjectOfType<GalleryDirector>()) director->Hold(*options.page - 1);
    if (!engine.failure().empty()) {
        std::fprintf(stderr, "tillbrook: %s\n", engine.failure().c_str());
        return 1;
    }

    tb::Window& window = *platform.window;
    tb::Input& input = *platform.input;
    int64_t frame = 0;
    auto last = std::chrono::steady_clock::now();
    for (;;) {
        // Has to come before the events are polled, so that a key pressed in this poll counts as
        // newly down for this frame.
        input.BeginFrame();
        bool quit = false;
        for (const tb::WindowEvent& e : window.PollEvents())
            if (e.type == tb::WindowEventType::Quit) quit = true;
        if (quit || input.GetKeyDown(tb::Key::Escape)) break;
        const auto now = std::chrono::steady_clock::now();
        // After a stall, such as a dragged window, the animation moves on by at most a tenth of a
        // second.
        double dt = std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, 0.1);
        last = now;
        // A run with a frame limit uses a fixed step, so its result doesn't depend on how fast the
        // machine draws.
        if (options.frames) dt = Game::kFrame;
        // The view and the UI get the same size every frame: resizing takes effect at once, and
        // labels projected by the view land correctly on the canvas.
        view.SetViewport(window.DrawableWidth(), window.DrawableHeight());
        ui.SetScreenSize({float(window.DrawableWidth()), float(window.DrawableHeight())});
        engine.Step(dt);
        ++frame;
        // The check follows the step, so even a limit of 0 draws one frame.
        if (options.frames && frame >= *options.frames) {
            if (!options.screenshotPath.empty()) {
                std::string error;
                // Taken before the swap, while the finished frame is still in the back buffer.
                if (!window.SaveScreenshot(options.screenshotPath, error)) {
                    std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
                    return 1;
                }
                tb::Log::Info("screenshot saved to {}", options.screenshotPath);
            }
            break;
        }
        window.SwapBuffers();
    }
    // Unloads the scene while the UI and the view that its components use still exist.
    engine.scenes().UnloadAll();
    return 0;
}
