// Clip handle accessors (see AudioClip.h).
#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioBackend.h"

namespace tb {

const std::string& AudioClip::Name() const {
    // Static, because the function returns a reference and an empty clip has no data whose name
    // could be referred to.
    static const std::string none;
    return data_ ? data_->name : none;
}

double AudioClip::Duration() const {
    return data_ ? data_->info.Duration() : 0.0;
}

bool AudioClip::IsLoop() const {
    return data_ && data_->info.hasLoop;
}

}  // namespace tb
