// One line of the duel's state, for headless traces.
#pragma once

#include <string>

namespace ink {

class GameObject;
class PlayerBase;
class Scene;

/// The fighter's head bone, or null when its rig has none.
const GameObject* FighterHead(const PlayerBase& fighter);

/// Time, each fighter's x, direction and health, the enemy's state and the
/// head heights (a fallen fighter's head is low). Empty without fighters.
std::string TraceLine(Scene& scene);

}  // namespace ink
