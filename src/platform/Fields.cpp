/*
 * Turns parsed JSON into field values and looks up registered types and operations by name. The
 * templates in the header call the fieldjson functions, which check a value's kind and range
 * before storing it. Failures go through the context's Fail, which throws, so code after a check
 * can rely on it. Object references are the exception to immediate loading: they are deferred
 * until the file's objects exist, which is why their storage must stay put meanwhile.
 */
#include "platform/Fields.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/engine/JsonNumber.h"

namespace ink {

// %g keeps six significant digits, so 0.1234567 shows as 0.123457; even with sign and exponent
// that fits the buffer.
std::string FormatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

namespace fieldjson {

namespace {

// A failed check throws before the assignment, leaving `out` as it was. bool has its own branch
// ahead of the integral one because std::is_integral_v<bool> is true.
template <class V>
void LoadScalar(V& out, const Json& j, LoadContext& ctx) {
    if constexpr (std::is_same_v<V, bool>) {
        if (!j.is_boolean())
            ctx.Fail("expected true or false");
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (!j.is_string())
            ctx.Fail("expected a string");
    } else if constexpr (std::is_integral_v<V>) {
        // Tests how the JSON number is stored, not its value: 3.0 is refused for an int field,
        // while the branch below takes 3 for a float.
        if (!j.is_number_integer())
            ctx.Fail("expected an integer");
        // get converts without a range check, so this has to come first.
        if (!NumberFits<V>(j))
            ctx.Fail("the integer " + j.dump() + " is out of range");
    } else {
        if (!j.is_number())
            ctx.Fail("expected a number");
        if (!NumberFits<V>(j))
            ctx.Fail("the number " + j.dump() + " is out of range");
    }
    out = j.get<V>();
}

// The span's size sets the required length. Elements are stored as they pass, so a bad third
// element leaves the first two already written.
template <class T>
void LoadNumberArray(std::span<T> out, const Json& j, LoadContext& ctx) {
    constexpr bool whole = std::is_integral_v<T>;
    const std::string kind = whole ? " integers" : " numbers";
    if (!j.is_array() || j.size() != out.size())
        ctx.Fail("expected an array of " + std::to_string(out.size()) + kind);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (whole ? !j[i].is_number_integer() : !j[i].is_number())
            ctx.Fail("expected an array of" + kind);
        if (!NumberFits<T>(j[i]))
            ctx.Fail("the number " + j[i].dump() + " is out of range");
        out[i] = j[i].get<T>();
    }
}

}  // namespace

void LoadValue(bool& out, const Json& j, LoadContext& ctx) {
    LoadScalar(out, j, ctx);
}
void LoadValue(int& out, const Json& j, LoadContext& ctx) {
    LoadScalar(out, j, ctx);
}
void LoadValue(unsigned& out, const Json& j, LoadContext& ctx) {
    LoadScalar(out, j, ctx);
}
void LoadValue(float& out, const Json& j, LoadContext& ctx) {
    LoadScalar(out, j, ctx);
}
void LoadValue(double& out, const Json& j, LoadContext& ctx) {
    LoadScalar(out, j, ctx);
}
void LoadValue(std::string& out, const Json& j, LoadContext& ctx) {
    LoadScalar(out, j, ctx);
}

void LoadNumbers(std::span<float> out, const Json& j, LoadContext& ctx) {
    LoadNumberArray(out, j, ctx);
}
void LoadNumbers(std::span<int> out, const Json& j, LoadContext& ctx) {
    LoadNumberArray(out, j, ctx);
}

// Matching is exact and case-sensitive, and the first of equal names wins. A value that is not a
// string ends in the same failure as an unknown name.
std::size_t LoadChoice(const Json& j, std::span<const std::string_view> names, LoadContext& ctx) {
    if (j.is_string()) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == j.get<std::string>())
                return i;
    }
    std::string list;
    for (std::string_view name : names)
        list += (list.empty() ? "" : ", ") + std::string(name);
    // Fail is [[noreturn]], so no index is needed for this path.
    ctx.Fail("expected one of " + list);
}

// Only null counts as absent; an empty string comes back as a string.
std::optional<std::string> LoadNullOrString(const Json& j, LoadContext& ctx, const char* expected) {
    if (j.is_null())
        return std::nullopt;
    if (!j.is_string())
        ctx.Fail(expected);
    return j.get<std::string>();
}

std::size_t ArraySize(const Json& j, LoadContext& ctx) {
    if (!j.is_array())
        ctx.Fail("expected an array");
    return j.size();
}

// The index is not checked here: callers keep it below ArraySize(j).
const Json& Element(const Json& j, std::size_t index) {
    return j[index];
}

void LoadPersistentCalls(PersistentCalls& out, const Json& j, LoadContext& ctx) {
    if (!j.is_array())
        ctx.Fail("expected a list of {\"target\", \"operation\"} listeners");
    // Replaces earlier calls and sets the final size at once. Loading a target defers a lambda
    // that holds a reference into this vector, so growing it per element would leave those
    // references dangling.
    out.calls.assign(j.size(), {});
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& c = j[i];
        // With both keys present, a size of 2 rules out any extra, such as a misspelt third key.
        if (!c.is_object() || !c.contains("target") || !c.contains("operation") || c.size() != 2)
            ctx.Fail("a listener is {\"target\": object path, \"operation\": \"Type.Method\"}");
        // A target may be null and is otherwise resolved later; the operation on the next line is
        // looked up at once, since it needs only the type registry.
        FieldTraits<Ref<GameObject>>::Load(out.calls[i].target, c["target"], ctx);
        FieldTraits<OperationRef>::Load(out.calls[i].operation, c["operation"], ctx);
    }
}

}  // namespace fieldjson

void FieldTraits<Color>::Load(Color& out, const Json& j, LoadContext& ctx) {
    if (j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        const std::string hex = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        // The length is tested because sscanf ignores trailing text. "#ff8000" reads 255, 128, 0
        // and keeps alpha at 255, giving about (1, 0.502, 0, 1).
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
    // Starts at 1 so that a three-element array gives an opaque colour.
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
    // The list replaces the default mask instead of adding to it. Layers 0 and 3 give 1 | 8 = 9,
    // repeats change nothing, and an empty list selects no layer. The shift needs layer numbers
    // from 0 to 31.
    out.bits = 0;
    for (const Json& layer : j)
        out.bits |= 1u << ctx.Layer(layer);
}

// Splits at the first dot, then looks up the type and its operation. `error` must not be null; it
// is written only on failure.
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
    // `type` and `call` point into the registry, so it must outlive the result. Registering
    // further types does not move them, as each TypeInfo is allocated on its own.
    return {name, type, &op->call};
}

void FieldTraits<OperationRef>::Load(OperationRef& out, const Json& j, LoadContext& ctx) {
    if (!j.is_string())
        ctx.Fail("expected an operation \"Type.Method\"");
    std::string error;
    // `out` is overwritten even when the lookup fails, and `error` then says which part was not
    // found.
    out = OperationRef::Find(ctx.Types(), j.get<std::string>(), &error);
    if (!out)
        ctx.Fail(error);
}

// Scans in registration order, so the first of two types sharing a name is found.
const TypeInfo<Component>* TypeRegistry::FindComponent(std::string_view name) const {
    for (const auto& t : components_)
        if (t->name == name)
            return t.get();
    return nullptr;
}

const TypeInfo<Component>* TypeRegistry::FindComponent(const Component& c) const {
    // typeid on a polymorphic reference gives the object's dynamic type. The match is exact: an
    // unregistered subclass of a registered type yields nullptr, not its base's entry.
    auto it = componentsByType_.find(std::type_index(typeid(c)));
    return it == componentsByType_.end() ? nullptr : it->second;
}

// Data assets have their own list, so one may share its name with a component type.
const TypeInfo<DataAsset>* TypeRegistry::FindData(std::string_view name) const {
    for (const auto& t : data_)
        if (t->name == name)
            return t.get();
    return nullptr;
}

}  // namespace ink
