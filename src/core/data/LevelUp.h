// Catalogue record of one level: record i holds what it takes to leave level
// i and what arriving at level i pays and announces. Record 0 is never the
// current level (levels start at 1) but keeps the table indexable by level.
#pragma once
#include <string>
#include <vector>

struct levelUp {
    float expNeed = 1.0f;            // experience needed to rise from this level to the next
    int rewardGold = 0;              // gold paid on arriving at this level; 0 none
    int rewardGem = 0;               // gems paid on arriving at this level; 0 none
    std::vector<std::string> UINew;  // icon names of what this level opens
    std::vector<int> idName;         // language entries of their captions, parallel to UINew
    std::string targetCameraView;    // scene object the camera shows after the popup; empty for none
};
