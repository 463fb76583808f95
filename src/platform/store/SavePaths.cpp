// Default save location, following the XDG base directory rules.
#include "platform/store/SavePaths.h"

#include <cstdlib>

namespace tb {

std::filesystem::path DefaultSavePath() {
    const std::filesystem::path tail = std::filesystem::path("tillbrook") / "save.db";
    if (const char* xdg = std::getenv("XDG_DATA_HOME");
        xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / tail;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / tail;
    return "save.db";
}

}  // namespace tb
