// Shared pieces of the interface tests: a deterministic text engine (every
// code point is half an em wide, lines are 1.25 em, greedy word wrap), a
// sprite table, and a fixture with a running engine, the UI service, an
// input layer and one canvas whose reference equals the headless screen
// (scale 1, so canvas units are pixels and expectations stay readable).
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/text/Utf8.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"

namespace uitest {

// Replaces real text and sprite services with simple arithmetic and runs one engine frame per
// pointer action, so interface tests can expect exact numbers. Measuring and laying out share the
// same line breaking, which keeps sizes and glyph positions in agreement. The fixture wires text,
// sprites and input to a UiSystem, then loads a scene and gives it one canvas. Tests hang nodes
// under root, read rectangles through ScreenRect, and send input with helpers that go through
// StepWith.
class FakeText : public tb::UiTextEngine {
public:
    // The counters let a test tell whether a result was computed again; Layout measures too, so
    // one Layout raises both.
    int measures = 0;
    int layouts = 0;

    std::optional<tb::FontId> FindFont(std::string_view name) override {
        if (name == "Regular") return 0;
        if (name == "Bold") return 1;
        if (name == "Bold Outline") return 2;
        return std::nullopt;
    }

    tb::TextMetrics Measure(std::string_view utf8, const tb::TextStyle& style) override {
        ++measures;
        float size = std::round(style.pixelSize);
        tb::TextMetrics m = MeasureAt(utf8, style, size);
        if (style.bestFit) {
            // Best fit steps down a pixel at a time until the text fits or the minimum is reached,
            // so the result may still not fit. With a low enough minimum, "Hello" at 40 is 100
            // wide and, in a box 60 wide with no height limit, stops at 24, since 5 x 24 x 0.5 =
            // 60.
            while (!m.fits && size > style.minPixelSize) {
                size = std::max(style.minPixelSize, size - 1.0f);
                m = MeasureAt(utf8, style, size);
            }
        }
        return m;
    }

    void Layout(std::string_view utf8, const tb::TextStyle& style, tb::TextLayout& out) override {
        ++layouts;
        out = {};
        out.metrics = Measure(utf8, style);
        const float size = out.metrics.pixelSize;
        // Lines are broken at the size Measure settled on, not the requested one, or the quads
        // would not match the metrics after a best fit.
        const auto lines = Lines(utf8, style, size);
        const bool outline = style.outlineWidth.value_or(0.0f) > 0.0f;
        // Layer 0 is the outline and is emitted first for the whole text, so the fill quads come
        // after it; without an outline the loop starts at 1.
        for (int layer = outline ? 0 : 1; layer < 2; ++layer) {
            float y = 0;
            for (const auto& line : lines) {
                float x = 0;
                const float w = float(line.size()) * size * 0.5f;
                if (style.alignH == tb::TextAlignH::Center) x = (style.box.x - w) * 0.5f;
                if (style.alignH == tb::TextAlignH::Right) x = style.box.x - w;
                for (char32_t cp : line) {
                    if (cp != U' ')
                        out.quads.push_back({x, y, x + size * 0.5f, y + size, 0, 0, 1, 1, 0,
                                             layer == 0 ? tb::GlyphLayer::Outline : tb::GlyphLayer::Fill, 0});
                    x += size * 0.5f;
                }
                y += size * 1.25f;
            }
        }
        out.atlasGeneration = 0;
    }

    uint32_t AtlasGeneration() const override { return 0; }

private:
    static std::vector<std::u32string> Lines(std::string_view utf8, const tb::TextStyle& style, float size) {
        std::u32string text = tb::DecodeUtf8(utf8);
        // Starting with one empty line makes empty text measure as one line: width 0, height 1.25
        // x size.
        std::vector<std::u32string> lines(1);
        const float advance = size * 0.5f;
        for (size_t i = 0; i < text.size();) {
            if (text[i] == U'\n') {
                lines.emplace_back();
                ++i;
                continue;
            }
            size_t end = text.find_first_of(U" \n", i);
            if (end == std::u32string::npos) end = text.size();
            std::u32string word = text.substr(i, end - i);
            // This refers into lines, so it must not be used after the push_back below, which can
            // move the strings.
            std::u32string& cur = lines.back();
            const float wouldBe = float(cur.size() + (cur.empty() ? 0 : 1) + word.size()) * advance;
            // An empty line takes its word whatever the width, so a word wider than the box
            // overflows instead of being split. At size 20 in a box 100 wide, "Hello World" needs
            // 11 x 10 = 110 and breaks in two.
            if (style.wrap && style.box.x > 0 && !cur.empty() && wouldBe > style.box.x + 0.01f) {
                lines.push_back(word);
            } else {
                if (!cur.empty()) cur += U' ';
                cur += word;
            }
            i = end;
            if (i < text.size() && text[i] == U' ') ++i;
        }
        return lines;
    }
    static tb::TextMetrics MeasureAt(std::string_view utf8, const tb::TextStyle& style, float size) {
        const auto lines = Lines(utf8, style, size);
        tb::TextMetrics m;
        m.pixelSize = size;
        m.lineHeight = size * 1.25f;
        m.lineCount = int(lines.size());
        for (const auto& l : lines) m.size.x = std::max(m.size.x, float(l.size()) * size * 0.5f);
        m.size.y = float(lines.size()) * m.lineHeight;
        // A box side of zero or less means no limit in that direction; the 0.01 slack absorbs
        // float rounding.
        m.fits = (style.box.x <= 0 || m.size.x <= style.box.x + 0.01f) && (style.box.y <= 0 || m.size.y <= style.box.y + 0.01f);
        return m;
    }
};

class FakeSprites : public tb::UiSpriteLookup {
public:
    std::map<std::string, tb::SpriteInfo, std::less<>> sprites;
    std::optional<tb::SpriteInfo> FindSprite(std::string_view name) const override {
        auto it = sprites.find(name);
        if (it == sprites.end()) return std::nullopt;
        return it->second;
    }
};

struct UiFixture : test::EngineFixture, ::testing::Test {
    FakeText text;
    FakeSprites sprites;
    tb::Input input;
    std::unique_ptr<tb::UiSystem> ui;
    tb::Scene* scene = nullptr;
    tb::GameObject* root = nullptr;
    tb::Canvas* canvas = nullptr;

    UiFixture() {
        input.SetScreenSize({540.0f, 960.0f}, {540.0f, 960.0f});
        ui = std::make_unique<tb::UiSystem>(*engine, &input);
        ui->SetTextEngine(&text);
        ui->SetSprites(&sprites);
        engine->scenes().RegisterScene(0, "UI", [](tb::Scene&) {});
        scene = engine->scenes().LoadScene(0);
        root = &scene->CreateObject("Canvas");
        canvas = &root->AddComponent<tb::Canvas>();
        canvas->SetReferenceResolution({540.0f, 960.0f});
    }
    // The UI system goes first, while the engine, input, text and sprites it was given still
    // exist.
    ~UiFixture() override { ui.reset(); }

    // A child with a rect transform: anchors, pivot, anchored position, size.
    tb::GameObject& Node(tb::GameObject& parent, const std::string& name, glm::vec2 anchorMin = {0.5f, 0.5f},
                         glm::vec2 anchorMax = {0.5f, 0.5f}, glm::vec2 pivot = {0.5f, 0.5f},
                         glm::vec2 position = {0.0f, 0.0f}, glm::vec2 size = {100.0f, 100.0f}) {
        tb::GameObject& g = tb::CreateUiObject(parent, name);
        auto& rt = tb::RectOf(g);
        rt.SetAnchors(anchorMin, anchorMax);
        rt.SetPivot(pivot);
        rt.SetAnchoredPosition(position);
        // The size is added to the span between the anchors: with x anchors 0 and 1, a width of 0
        // fills the parent.
        rt.SetSizeDelta(size);
        return g;
    }
    tb::UiRectF ScreenRect(tb::GameObject& g) {
        canvas->UpdateLayout();
        return tb::RectOf(g).ScreenRect();
    }

    // One frame of pointer input through the input layer and the UI hook.
    void PointerDown(glm::vec2 p) { StepWith([&] { input.InjectPointerDown(p); }); }
    void PointerMove(glm::vec2 p) { StepWith([&] { input.InjectPointerMove(p); }); }
    void PointerUp(glm::vec2 p) { StepWith([&] { input.InjectPointerUp(p); }); }
    void Tap(glm::vec2 p) { StepWith([&] { input.InjectTap(p); }); }
    void Idle(int frames = 1) {
        for (int i = 0; i < frames; ++i) StepWith([] {});
    }
    // The event goes in after BeginFrame and before Step, so it belongs to the frame being
    // stepped; each call advances the engine by one kFrame.
    template <typename Fn>
    void StepWith(Fn&& inject) {
        input.BeginFrame();
        inject();
        engine->Step(kFrame);
    }
};

inline void ExpectRect(const tb::UiRectF& got, const tb::UiRectF& want, float tol = 0.01f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.w, want.w, tol);
    EXPECT_NEAR(got.h, want.h, tol);
}

}  // namespace uitest
