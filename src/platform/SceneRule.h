// A rule a whole scene file keeps beyond the checks of its fields.
#pragma once

#include <functional>
#include <vector>

namespace ink {

class GameObject;
class LoadContext;

/// A rule a whole scene file must keep beyond its fields, given its top-level
/// objects once they are loaded and before any is cloned: call ctx.Fail.
using SceneRule = std::function<void(const std::vector<GameObject*>& roots, LoadContext& ctx)>;

}  // namespace ink
