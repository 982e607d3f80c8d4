// Every component and data asset type the game's files may name.
#pragma once

namespace ink {

class TypeRegistry;

/// The engine's types and the game's.
void RegisterGameTypes(TypeRegistry& types);
/// A registry with all of them, built once.
const TypeRegistry& GameTypes();

}  // namespace ink
