// A fingerprint of where a scene's bodies are, to tell whether two runs
// played the same: the headless result line and the window's end line print
// it, and the tests compare them.
#pragma once

#include <string>

namespace ink {

class Scene;

/// A hash (16 hex digits) of the world position and rotation of every object
/// with a Rigidbody2D, bit for bit, in tree order: equal for equal runs.
std::string SceneDigest(const Scene& scene);

}  // namespace ink
