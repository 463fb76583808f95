// An ordered list of press handlers (a button's onClick and friends).
// Handlers run in the order they were added; each Add returns an id that
// removes exactly that handler again. Invoke runs a snapshot, so a handler
// may add or remove handlers (even clear the list) without upsetting the
// call in progress.
#pragma once
#include <functional>
#include <vector>

namespace tb {

class UiEvent {
public:
    using Handler = std::function<void()>;

    // Appends a handler; returns its id (never 0). Empty functions are kept
    // out of the list and return 0.
    int Add(Handler handler);
    // Removes the handler with this id; false when there is none.
    bool Remove(int id);
    void RemoveAll() { entries_.clear(); }
    int Count() const { return int(entries_.size()); }
    bool Empty() const { return entries_.empty(); }
    void Invoke() const;

private:
    struct Entry {
        int id;
        Handler fn;
    };
    std::vector<Entry> entries_;
    int nextId_ = 1;
};

}  // namespace tb
