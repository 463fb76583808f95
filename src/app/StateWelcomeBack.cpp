/*
 * Reports the welcome-back popup as it stands, reading the lines it has already gathered and
 * gathering nothing itself.
 */
#include "app/StateWelcomeBack.h"

#include "app/UIWelcomeBack.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Text.h"

using json = nlohmann::ordered_json;

json DescribeWelcomeBack(tb::Engine& engine) {
    const UIWelcomeBack* welcome = engine.scenes().FindObjectOfType<UIWelcomeBack>();
    if (!welcome) return nullptr;
    json lines = json::array();
    for (const WelcomeLine& line : welcome->lines)
        lines.push_back(
            json{{"kind", line.kind}, {"name", line.name}, {"count", line.count}, {"path", line.path}});
    const tb::Text* away = welcome->txtAway.Get();
    // The away text is written only when lines are filled in, so without lines an empty string is
    // reported in place of the label's own text.
    return json{{"shown", welcome->IsShown()},
                {"awaySeconds", welcome->awaySeconds},
                {"away", welcome->lines.empty() || !away ? std::string() : away->text},
                {"lines", std::move(lines)}};
}
