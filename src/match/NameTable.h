// The opponents' names, compiled in from assets/names.txt in file order.
#pragma once

#include <cstddef>

namespace ink {

extern const char* const kNameTable[];
extern const std::size_t kNameTableSize;

}  // namespace ink
