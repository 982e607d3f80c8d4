// The drawn sword's ink as swept tubes: round solids linked one to the next
// become one tube per unbroken chain. Part of the scene mesh.
#pragma once

#include <vector>

#include "platform/render/MeshItem.h"

namespace ink {
class MeshRenderer;
}

namespace ink::mesh {

/// Turns the round solids linked by `MeshRenderer::SweepFrom` into one swept
/// tube per unbroken chain: each link becomes the stretch from its previous
/// centre, each end of a chain a cap. A solid in no chain is left as it is.
/// `solids[i]` is the item of `shown[i]`; a link's tube, and the hull grown
/// around it, go into `tubes` and `hulls` (cleared first), which its item
/// then points at; the hull is `kOutline` wider.
void SweepTubes(const std::vector<const MeshRenderer*>& shown, std::vector<Item>& solids,
                std::vector<Solid>& tubes, std::vector<Solid>& hulls, float outline);

}  // namespace ink::mesh
