// Text layer costs: laying out a cached 30-character label (the per-frame
// case: no rasterisation), measuring, best fit, normalisation, and the first
// layout of a label whose glyphs are not yet in the atlas.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/base/Log.h"
#include "platform/text/Normalize.h"
#include "platform/text/TextSystem.h"

namespace {

// One service shared by the cached and measuring benchmarks, built on the first call. Glyphs
// rasterised by one benchmark can therefore already be there for the next. A font failure ends the
// process, so callers need no check of their own.
tb::TextSystem& Text() {
    static std::unique_ptr<tb::TextSystem> text = [] {
        auto t = std::make_unique<tb::TextSystem>();
        std::string error;
        if (!t->AddStandardFonts(error)) {
            tb::Log::Error("text_bench: {}", error);
            std::exit(1);
        }
        return t;
    }();
    return *text;
}

// The font name must be one that AddStandardFonts registered, since the lookup result is unwrapped
// without a fallback.
tb::TextStyle Style(const char* font, float px) {
    tb::TextStyle s;
    s.font = Text().FindFont(font).value();
    s.pixelSize = px;
    return s;
}

// 30 code points each.
const char* const kLabels[] = {
    "Quest complete! Reward: 3,450g",
    "Nhiệm vụ hoàn thành: Thu hoạch",
    "任务完成收获浇水商店任务完成收获浇水商店任务完成收获浇水商店",
};

void BM_LayoutCachedLabel(benchmark::State& state) {
    const char* label = kLabels[state.range(0)];
    tb::TextStyle s = Style("Bold", 40);
    s.box = {600, 80};
    s.alignH = tb::TextAlignH::Center;
    s.alignV = tb::TextAlignV::Middle;
    tb::TextLayout layout;
    // This untimed layout puts the label's glyphs in the atlas. It has to come before the counter
    // is read, or its own rasterising would trip the check after the loop.
    Text().Layout(label, s, layout);
    const int64_t rasterized = Text().Stats().glyphsRasterized;
    for (auto _ : state) {
        Text().Layout(label, s, layout);
        benchmark::DoNotOptimize(layout.quads.data());
    }
    // A changed count means the loop did not measure the cached case, so the run is reported as an
    // error instead of a misleading time.
    if (Text().Stats().glyphsRasterized != rasterized)
        state.SkipWithError("a cached layout rasterised glyphs");
}
BENCHMARK(BM_LayoutCachedLabel)->DenseRange(0, 2);

void BM_LayoutCachedOutlinedLabel(benchmark::State& state) {
    tb::TextStyle s = Style("Bold Outline", 40);
    tb::TextLayout layout;
    // Warms the atlas for the outlined font, so the loop repeats a layout already done once.
    Text().Layout(kLabels[1], s, layout);
    for (auto _ : state) {
        Text().Layout(kLabels[1], s, layout);
        benchmark::DoNotOptimize(layout.quads.data());
    }
}
BENCHMARK(BM_LayoutCachedOutlinedLabel);

void BM_MeasureLabel(benchmark::State& state) {
    tb::TextStyle s = Style("Regular", 32);
    for (auto _ : state) benchmark::DoNotOptimize(Text().Measure(kLabels[state.range(0)], s));
}
BENCHMARK(BM_MeasureLabel)->DenseRange(0, 2);

void BM_BestFitWrappedParagraph(benchmark::State& state) {
    tb::TextStyle s = Style("Regular", 60);
    // Wrapping and best fit together make the size search depend on line breaks: the text may
    // shrink from 60 towards 20 pixels to suit the 500 by 160 box.
    s.wrap = s.bestFit = true;
    s.minPixelSize = 20;
    s.box = {500, 160};
    const char* text = "Tưới nước cho cây trồng mỗi ngày để thu hoạch nhanh hơn và nhận thêm vàng.";
    for (auto _ : state) benchmark::DoNotOptimize(Text().Measure(text, s));
}
BENCHMARK(BM_BestFitWrappedParagraph);

void BM_NormalizeVietnamese(benchmark::State& state) {
    // The accents are separate combining marks in UTF-8, so there is something to compose: e,
    // U+0323 and U+0302 become the single letter ệ. A hex escape takes in every hex digit after
    // it, so the letter following one must not be a to f.
    const std::string decomposed = "Nhie\xCC\xA3\xCC\x82m vu\xCC\xA3 hoa\xCC\x80n tha\xCC\x80nh";
    for (auto _ : state) benchmark::DoNotOptimize(tb::NormalizeNfc(decomposed));
}
BENCHMARK(BM_NormalizeVietnamese);

// A fresh service each time: every glyph of the label is rasterised.
void BM_LayoutUncachedLabel(benchmark::State& state) {
    for (auto _ : state) {
        // Building the service and loading its fonts stay off the clock. The shared Text() would
        // not do here, because it keeps its glyphs from one iteration to the next.
        state.PauseTiming();
        tb::TextSystem text;
        std::string error;
        text.AddStandardFonts(error);
        tb::TextStyle s;
        s.font = text.FindFont("Bold").value();
        s.pixelSize = 40;
        state.ResumeTiming();
        benchmark::DoNotOptimize(text.Layout(kLabels[state.range(0)], s));
    }
}
BENCHMARK(BM_LayoutUncachedLabel)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
