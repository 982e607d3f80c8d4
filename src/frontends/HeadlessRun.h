// The headless front end of a session: no window, a fixed frame time, the
// fighters' state with --trace, and one result line at the end with the
// progress, the object and body counts and the pose digest (SceneDigest.h).
#pragma once

#include <string>

#include "app/CommandLine.h"

namespace ink {

class TypeRegistry;

struct HeadlessResult {
    bool ok = false;
    std::string line;  ///< the result line, or the error
    /// With `ok`: why the final progress is not in the data folder, empty when
    /// it is there or when there is no data folder.
    std::string saveError;
};

HeadlessResult RunHeadless(const CommandLine& cl, const TypeRegistry& types);

}  // namespace ink
