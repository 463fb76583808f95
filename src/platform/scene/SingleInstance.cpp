/*
 * Switches a duplicate component off at once, then asks the scenes to destroy the whole game
 * object that carries it.
 */
#include "platform/scene/SingleInstance.h"

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"

namespace tb {

void RemoveSecondCopy(Component& copy) {
    Log::Debug("a second {} on '{}' removes itself", copy.TypeName(), copy.gameObject().name());
    copy.SetEnabled(false);
    copy.engine().scenes().Destroy(copy.gameObject());
}

}  // namespace tb
