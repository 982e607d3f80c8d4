// The match-over event: its listeners get true when the player won.
#pragma once

#include "platform/SceneEvent.h"

namespace ink {

/// Listeners can be subscribed in code or set in scene data.
class BoolEvent : public SceneEvent<bool> {};

}  // namespace ink
