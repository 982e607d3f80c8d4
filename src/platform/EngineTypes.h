// The engine's own component types, for the type registry.
#pragma once

namespace ink {

class TypeRegistry;

/// Adds the engine's components (bodies, colliders, joints, camera, ...).
void RegisterEngineTypes(TypeRegistry& types);

}  // namespace ink
