// A crop field's status. The declared names are the saved texts
// ("havest" is spelled so in saves).
#pragma once
#include <array>
#include <string_view>

enum class StatusField { free = 0, growing = 1, havest = 2 };

inline constexpr std::array<std::string_view, 3> kStatusFieldNames{"free", "growing", "havest"};
