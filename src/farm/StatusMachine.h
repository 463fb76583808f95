// A production line's status. The declared names are the saved texts.
#pragma once
#include <array>
#include <string_view>

enum class StatusMachine { none = 0, wait = 1, inProduce = 2, harvest = 3 };

inline constexpr std::array<std::string_view, 4> kStatusMachineNames{"none", "wait", "inProduce", "harvest"};
