// How shapes stack when seen from an angle: the half-unit depth layers of the
// painter's order, and the lift that keeps a detail (an eye, a guard) on the
// surface of what it is painted on. Part of the scene mesh.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/render/MeshItem.h"

namespace ink::mesh {

/// The painter's depth layer of a world z: half-unit slices.
int Layer(float z);

/// Lifts, per owner, so each shape's front lies before the fronts of the
/// shapes of lower order it lies on in its layer. `items` are in the
/// painter's order, their layers set.
std::vector<float> StackLifts(const std::vector<Item>& items, std::size_t owners);
/// The same into `lift`, whose storage it keeps.
void StackLifts(const std::vector<Item>& items, std::size_t owners, std::vector<float>& lift);

}  // namespace ink::mesh
