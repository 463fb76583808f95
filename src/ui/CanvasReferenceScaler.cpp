/*
 * Fits the canvas's reference resolution to the screen's shape and the saved interface scale.
 * Start records the canvas's own reference and match, and each fit works from those, so repeated
 * fits do not compound. Afterwards OnChangeOptions refits when the scale changes and LateUpdate
 * when the screen size does. With recordsFlags set, a fit also publishes its result through
 * CanvasHelper.
 */
#include "ui/CanvasReferenceScaler.h"

#include <algorithm>

#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "ui/CanvasHelper.h"

glm::vec2 CanvasReferenceScaler::GetScreenReferenceResolution() const {
    const tb::Canvas* canvas = cs.Get();
    return canvas ? canvas->referenceResolution() : tb::Canvas::kDefaultReference;
}

glm::vec2 CanvasReferenceScaler::ScreenSize() const {
    const tb::Canvas* canvas = cs.Get();
    const tb::UiSystem* ui = engine().GetService<tb::UiSystem>();
    return ui ? ui->screenSize() : canvas ? canvas->screenSize() : tb::Canvas::kHeadlessScreen;
}

void CanvasReferenceScaler::Start() {
    cs = gameObject().GetComponent<tb::Canvas>();
    tb::Canvas* canvas = cs.Get();
    if (!canvas) return;
    baseReference_ = canvas->referenceResolution();
    baseMatch_ = canvas->matchWidthOrHeight();
    // Keeps the value recordsFlags had here, so changing it later does not alter what OnDestroy
    // gives back.
    registered_ = recordsFlags;
    scale_ = float(PlayerPrefSave::UiScale()) / 100.0f;
    Observer::EventDispatcher::Instance().RegisterListener<Observer::EventID::OnChangeOptions>(
        this, &CanvasReferenceScaler::OnChangeOptions);
    listening_ = true;
    Fit(ScreenSize());
}

void CanvasReferenceScaler::OnChangeOptions() {
    const float scale = float(PlayerPrefSave::UiScale()) / 100.0f;
    if (scale == scale_) return;
    scale_ = scale;
    Fit(ScreenSize());
}

void CanvasReferenceScaler::LateUpdate() {
    if (!cs) return;
    const glm::vec2 screen = ScreenSize();
    if (screen != measured_) Fit(screen);
}

void CanvasReferenceScaler::Fit(glm::vec2 screen) {
    tb::Canvas* canvas = cs.Get();
    // Stored even when the next line returns, so LateUpdate does not retry an empty screen each
    // frame but waits for a new size.
    measured_ = screen;
    if (!canvas || screen.x <= 0.0f || screen.y <= 0.0f) return;
    // A larger interface shrinks the reference, but never below what the
    // widest and the tallest popups need: at the screen's limit the size
    // stops growing.
    glm::vec2 reference = baseReference_ / scale_;
    // The floor is the smaller of base and minimum, so a base already below the minimum is not
    // raised. With a base width of 1080, a minimum of 900 and a scale of 1.5, say, 720 becomes
    // 900.
    const float w = std::max(reference.x, std::min(baseReference_.x, kMinReference.x));
    const float aspect = screen.y / screen.x;
    const bool tall = double(aspect) >= kTallAspect;
    if (tall) {
        // Height follows the screen's aspect: a width of 1080 at aspect 2 gives 1080 by 2160.
        canvas->SetReferenceResolution({w, w * aspect});
        canvas->SetMatchWidthOrHeight(baseMatch_);
    } else {
        reference.y = std::max(reference.y, std::min(baseReference_.y, kMinReference.y));
        // Width keeps the base proportions: for a base of 1080 by 1920, a height of 1536 gives
        // 864.
        reference.x = reference.y * baseReference_.x / baseReference_.y;
        canvas->SetReferenceResolution(reference);
        canvas->SetMatchWidthOrHeight(1.0f);
    }
    canvas->MarkLayoutDirty();
    if (!recordsFlags) return;
    CanvasHelper::SetLandScape(!tall);
    CanvasHelper::SetIsPC(!CanvasHelper::IsMobilePlatform());
}

void CanvasReferenceScaler::OnDestroy() {
    // Start returns early without a canvas, so there may be no listener to remove.
    if (listening_)
        Observer::EventDispatcherExtension::RemoveListener<Observer::EventID::OnChangeOptions>(
            this, &CanvasReferenceScaler::OnChangeOptions);
    listening_ = false;
    // Only the canvas that measured the flags gives them back to "not measured".
    if (registered_) CanvasHelper::Reset();
    registered_ = false;
}
