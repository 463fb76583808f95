// The decoration room's part of the automation state: every slot with the
// decoration it shows and the ones owned, the idle gems waiting, the rate and
// the seconds into the six-hour period, and whether the shop panel is open.
#pragma once
#include <nlohmann/json_fwd.hpp>

struct Catalogue;

nlohmann::ordered_json DescribeDecorRoom(const Catalogue& catalogue);
