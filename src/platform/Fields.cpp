#include "platform/Fields.h"

#include <cstdio>

namespace ink {

std::string FormatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

void FieldTraits<Color>::Load(Color& out, const Json& j, LoadContext& ctx) {
    if (j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        const std::string hex = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        const bool ok =
            (hex.size() == 7 && std::sscanf(hex.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
            (hex.size() == 9 && std::sscanf(hex.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
        if (!ok)
            ctx.Fail("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
        out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        ctx.Fail("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!NumberFits<float>(j[i]) || j[i].get<float>() < 0.0f || j[i].get<float>() > 1.0f)
            ctx.Fail("colour components are numbers in [0, 1], not " + j[i].dump());
        c[i] = j[i].get<float>();
    }
    out = {c[0], c[1], c[2], c[3]};
}

void FieldTraits<LayerMask>::Load(LayerMask& out, const Json& j, LoadContext& ctx) {
    if (!j.is_array())
        ctx.Fail("expected a list of layers (numbers or names)");
    out.bits = 0;
    for (const Json& layer : j)
        out.bits |= 1u << ctx.Layer(layer);
}

OperationRef OperationRef::Find(const TypeRegistry& types, const std::string& name,
                                std::string* error) {
    const auto dot = name.find('.');
    if (dot == std::string::npos) {
        *error = "expected an operation \"Type.Method\", got \"" + name + "\"";
        return {};
    }
    const TypeInfo<Component>* type = types.FindComponent(name.substr(0, dot));
    if (!type) {
        *error = "no component type \"" + name.substr(0, dot) + "\" for \"" + name + "\"";
        return {};
    }
    const auto* op = type->fields.FindOperation(name.substr(dot + 1));
    if (!op) {
        *error = name.substr(0, dot) + " has no operation \"" + name.substr(dot + 1) + "\"";
        return {};
    }
    return {name, type, &op->call};
}

void FieldTraits<OperationRef>::Load(OperationRef& out, const Json& j, LoadContext& ctx) {
    if (!j.is_string())
        ctx.Fail("expected an operation \"Type.Method\"");
    std::string error;
    out = OperationRef::Find(ctx.Types(), j.get<std::string>(), &error);
    if (!out)
        ctx.Fail(error);
}

const TypeInfo<Component>* TypeRegistry::FindComponent(std::string_view name) const {
    for (const auto& t : components_)
        if (t->name == name)
            return t.get();
    return nullptr;
}

const TypeInfo<Component>* TypeRegistry::FindComponent(const Component& c) const {
    auto it = componentsByType_.find(std::type_index(typeid(c)));
    return it == componentsByType_.end() ? nullptr : it->second;
}

const TypeInfo<DataAsset>* TypeRegistry::FindData(std::string_view name) const {
    for (const auto& t : data_)
        if (t->name == name)
            return t.get();
    return nullptr;
}

}  // namespace ink
