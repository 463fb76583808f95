// A fruit tree's status. The declared names are the saved texts
// ("havest" is spelled so in saves).
#pragma once
#include <array>
#include <string_view>

enum class StatusTree { growing = 0, havest = 1 };

inline constexpr std::array<std::string_view, 2> kStatusTreeNames{"growing", "havest"};
