// Reading physics.json: the step, the solver and the layer collision matrix.
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Assets.h"
#include "platform/engine/FileLoader.h"
#include "platform/engine/JsonNumber.h"

namespace ink {

namespace {

/// One of the plain keys of physics.json into `out`; false when `key` is none.
bool ReadSetting(FileLoader& loader, const std::string& key, const Json& value,
                 PhysicsSettings& out) {
    auto number = [&](auto& into) {
        FieldTraits<std::decay_t<decltype(into)>>::Load(into, value, loader);
    };
    // Ranges the frame loop and Box2D run in: the longest frame (a third of a
    // second) takes a few hundred steps at the shortest step, and no speed
    // reached within a match overflows a float.
    if (key == "fixedDeltaTime") {
        number(out.fixedDeltaTime);
        CheckRange(loader, "", out.fixedDeltaTime, 0.001f, 0.1f, " seconds");
    } else if (key == "gravity") {
        number(out.gravity);
        for (const float g : {out.gravity.x, out.gravity.y})
            if (!(std::abs(g) <= 1000.0f))
                loader.Fail("each axis must lie in [-1000, 1000], not " + FormatNumber(g));
    } else if (key == "velocityIterations") {
        number(out.velocityIterations);
        CheckRange(loader, "", out.velocityIterations, 1, 100);
    } else if (key == "positionIterations") {
        number(out.positionIterations);
        CheckRange(loader, "", out.positionIterations, 0, 100);
    } else if (key == "subSteps") {
        number(out.subSteps);
        CheckRange(loader, "", out.subSteps, 1, 16);
    } else if (key == "continuous") {
        number(out.continuous);
    } else if (key == "weldProjection") {
        number(out.weldProjection);
    } else if (key == "compoundBodies") {
        number(out.compoundBodies);
    } else if (key == "killDepth") {
        number(out.killDepth);
    } else {
        return false;
    }
    return true;
}

/// "layers": {"8": "Ground"}.
void ReadLayerNames(FileLoader& loader, const Json& value, PhysicsSettings& out) {
    if (!value.is_object())
        loader.Fail("\"layers\" maps layer numbers to names");
    for (const auto& [text, name] : value.items()) {
        int layer = -1;
        try {
            layer = std::stoi(text);
        } catch (const std::exception&) {
        }
        if (layer < 0 || layer > 31 || std::to_string(layer) != text)
            loader.Fail("layer \"" + text + "\" is not a number in 0-31");
        if (!name.is_string())
            loader.Fail("layer names are strings");
        out.layerNames[layer] = name.get<std::string>();
    }
}

/// A layer of the matrix by number or by a name given under "layers".
int LayerOf(const FileLoader& loader, const Json& v, const PhysicsSettings& settings) {
    if (NumberFits<int>(v) && v.get<int>() >= 0 && v.get<int>() < 32)
        return v.get<int>();
    if (v.is_string() && settings.LayerNamed(v.get<std::string>()) >= 0)
        return settings.LayerNamed(v.get<std::string>());
    loader.Fail("unknown layer " + v.dump());
}

void Separate(PhysicsSettings& out, int a, int b) {
    out.collides[a] &= ~(1u << b);
    out.collides[b] &= ~(1u << a);
}

/// "collidesOnlyWith" and "ignore" take pairs out of the matrix, in that order.
void ReadLayerMatrix(FileLoader& loader, const Json& j, PhysicsSettings& out) {
    loader.SetField("collidesOnlyWith");
    if (j.contains("collidesOnlyWith")) {
        const Json& only = j["collidesOnlyWith"];
        if (!only.is_object())
            loader.Fail("\"collidesOnlyWith\" maps a layer to the layers it meets");
        for (const auto& [name, list] : only.items()) {
            const int a = LayerOf(loader, Json(name), out);
            if (!list.is_array())
                loader.Fail("\"collidesOnlyWith\": a list of layers for " + name);
            std::uint32_t keep = 0;
            for (const Json& other : list)
                keep |= 1u << LayerOf(loader, other, out);
            for (int b = 0; b < 32; ++b)
                if (!((keep >> b) & 1u))
                    Separate(out, a, b);
        }
    }
    loader.SetField("ignore");
    if (!j.contains("ignore"))
        return;
    const Json& pairs = j["ignore"];
    if (!pairs.is_array())
        loader.Fail("\"ignore\" is a list of layer pairs");
    for (const Json& pair : pairs) {
        if (!pair.is_array() || pair.size() != 2)
            loader.Fail("\"ignore\" is a list of layer pairs");
        const int a = LayerOf(loader, pair[0], out);
        const int b = LayerOf(loader, pair[1], out);
        Separate(out, a, b);
    }
}

/// physics.json: {"fixedDeltaTime", "gravity", "velocityIterations",
/// "positionIterations", "subSteps", "continuous", "weldProjection", "killDepth",
/// "layers": {"8": "Ground"},
/// "collidesOnlyWith": {"Reach": ["Limbs"]}, "ignore": [["Limbs", "Limbs"]]}.
/// Every pair of layers collides unless a layer's "collidesOnlyWith" list
/// leaves the other out, or "ignore" names the pair.
void ReadPhysics(FileLoader& loader, const Json& j, PhysicsSettings& out) {
    if (!j.is_object())
        loader.Fail("expected an object");
    for (const auto& [key, value] : j.items()) {
        loader.SetField(key);
        if (key == "layers") {
            ReadLayerNames(loader, value, out);
        } else if (key != "ignore" && key != "collidesOnlyWith" &&
                   !ReadSetting(loader, key, value, out)) {
            loader.SetField("");
            loader.Fail("unknown key \"" + key + "\"");
        }
    }
    ReadLayerMatrix(loader, j, out);
}

}  // namespace

const PhysicsSettings& AssetLibrary::Physics() {
    if (physics_)
        return *physics_;
    // A broken file leaves the defaults in place after the one error.
    physics_ = std::make_unique<PhysicsSettings>();
    auto settings = std::make_unique<PhysicsSettings>();
    const std::filesystem::path path = root_ / "physics.json";
    if (std::filesystem::exists(path)) {
        FileLoader loader(*this, "physics.json");
        try {
            ReadPhysics(loader, loader.Read(path), *settings);
        } catch (const AssetError& e) {
            physicsError_ = e.what();
            throw;
        }
    }
    physics_ = std::move(settings);
    return *physics_;
}

}  // namespace ink
