// Runs a scene without a window: fixed frame time, scripted input, one line
// of result.
#pragma once

#include <string>

#include "app/CommandLine.h"

namespace ink {

class Scene;
class TypeRegistry;

struct HeadlessResult {
    bool ok = false;
    std::string line;  ///< the result line, or the error
    /// With `ok`: why the final progress is not in the data folder, empty when
    /// it is there or when there is no data folder.
    std::string saveError;
};

HeadlessResult RunHeadless(const CommandLine& cl, const TypeRegistry& types);

/// A hash of every body's pose and the object count: equal for equal runs.
std::string SceneDigest(Scene& scene);

}  // namespace ink
