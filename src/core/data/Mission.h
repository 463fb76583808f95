// Catalogue records of the mission list (the tutorial). A mission's
// identifier is its index in DataMission::listMission.
#pragma once
#include <string>
#include <vector>

struct Mission {
    std::string name;     // the catalogue's own label, never shown
    int idLanguage = 0;   // language entry of the task text
    int CountNeed = 1;    // progress needed to complete it
    std::string icon;     // icon name of the task picture
    float reward = 0.0f;  // gold paid on completion
};

struct DataMission {
    std::vector<Mission> listMission;
};
