/*
 * Walks the scene's object tree from its roots and feeds the position and rotation of each object
 * with a Rigidbody2D into one running hash, printed as hex. The order of the walk is part of the
 * result, so reordering siblings that have bodies changes it.
 */
#include "app/SceneDigest.h"

#include <cstdint>
#include <cstdio>

#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/Scene.h"

namespace ink {

namespace {

class Digest {
public:
    void Add(const void* data, std::size_t n) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i)
            hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
    }
    // Hashes the float's bytes, not its value, so 0.0 and -0.0 count as different.
    void Add(float f) { Add(&f, sizeof f); }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;  // FNV-1a
};

void DigestTree(const GameObject& o, Digest& d) {
    if (o.GetComponent<Rigidbody2D>()) {
        const glm::vec3 p = o.position();
        const glm::quat r = o.rotation();
        for (float f : {p.x, p.y, p.z, r.w, r.x, r.y, r.z})
            d.Add(f);
    }
    // Children are visited even when the parent has no body.
    for (const GameObject* child : o.children())
        DigestTree(*child, d);
}

}  // namespace

std::string SceneDigest(const Scene& scene) {
    Digest d;
    for (const GameObject* root : scene.Roots())
        DigestTree(*root, d);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(d.value()));
    return text;
}

}  // namespace ink
