// An animal pen's status. The declared names are the saved texts.
#pragma once
#include <array>
#include <string_view>

enum class StatusAnimal { hungry = 0, grow = 1, harvest = 2 };

inline constexpr std::array<std::string_view, 3> kStatusAnimalNames{"hungry", "grow", "harvest"};
