// What a crop tile sets off when it is worked: one of the three crop
// sounds (dig, rustle, scoop) and, on a harvest, the flying product effect.
// Both are skipped when their service is missing.
#pragma once

namespace tb {
class GameObject;
}

// A random sound of 9, 10, 11.
void PlayFieldSound();
// The product's harvest effect at the tile.
void SpawnProductEffect(int idProduct, tb::GameObject& tile);
