// Ordered press-handler lists.
#include "platform/ui/UiEvent.h"

#include <algorithm>

namespace tb {

// Gives each handler a rising id that is not used again, even after RemoveAll, so an old id cannot
// remove a newer handler; one removed during Invoke still runs in that call.
int UiEvent::Add(Handler handler) {
    if (!handler) return 0;
    const int id = nextId_++;
    entries_.push_back({id, std::move(handler)});
    return id;
}

bool UiEvent::Remove(int id) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

void UiEvent::Invoke() const {
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& e : snapshot) e.fn();
}

}  // namespace tb
