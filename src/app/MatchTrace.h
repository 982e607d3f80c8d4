// One line of the duel's state, for headless traces.
#pragma once

#include <string>

namespace ink {

class Scene;

/// Time, each fighter's x, direction and health, the enemy's state and the
/// head heights (a fallen fighter's head is low). Empty without fighters.
std::string TraceLine(Scene& scene);

}  // namespace ink
