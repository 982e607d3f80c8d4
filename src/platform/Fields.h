// Field tables: the tuning values of a component or data asset, listed once,
// shared by the asset loader (JSON to values) and by cloning (values copied,
// references inside the cloned tree remapped).
//
//     void Spike::DescribeFields(FieldTable<Component>& t) {
//         Attachment::DescribeFields(t);
//         t.Add("damage", &Spike::damage);
//     }
//
// Include this header only where a table is written; game headers only
// declare `static void DescribeFields(FieldTable<Component>&)`. It names JSON
// but does not parse nlohmann's header: the reading is in Fields.cpp.
#pragma once

#include <array>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/FieldValues.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/SceneEvent.h"
#include "platform/Types.h"

namespace ink {

/// The parsed JSON of an asset file.
using Json = nlohmann::json;

class TypeRegistry;

/// A broken asset: the message names file, object path and field.
class AssetError : public std::runtime_error {
public:
    /// Made from the whole message.
    using std::runtime_error::runtime_error;
};

class LoadContext;

/// A number as messages show it: "0.001", "1e-09", "2000000000".
std::string FormatNumber(double value);

/// Fails with "field \"name\": must lie in [lo, hi]<unit>, not <value>" unless
/// lo <= value <= hi; for the types' load-time checks. An empty `field` leaves
/// the naming to the context.
template <class V>
void CheckRange(const LoadContext& ctx, std::string_view field, V value, V lo, V hi,
                std::string_view unit = "");

/// Fails with "field \"name\": must be <lo> or more, not <value>" unless
/// value >= lo (and is a number at all).
template <class V>
void CheckAtLeast(const LoadContext& ctx, std::string_view field, V value, V lo);

/// Fails with "field \"name\": must be above <bound>, not <value>" unless
/// value > bound.
template <class V>
void CheckAbove(const LoadContext& ctx, std::string_view field, V value, V bound);

/// What a field's loader may ask of the asset loader.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    /// Throws an AssetError naming the current file, object and field.
    [[noreturn]] void Fail(const std::string& problem) const {
        throw AssetError(Where() + problem);
    }
    /// "file: object: component: field: ", for messages.
    virtual std::string Where() const = 0;
    /// Runs `resolve` once every object of the file exists.
    virtual void Defer(std::function<void()> resolve) = 0;
    /// The object a reference names: a path inside this file ("Root/Child"),
    /// a template file ("templates/x.json") or an object inside one
    /// ("templates/x.json#Root/Child"). Fails when it does not resolve.
    virtual GameObject& Object(const std::string& reference) = 0;
    /// The data asset in a file, loaded once and shared.
    virtual std::shared_ptr<DataAsset> Data(const std::string& file) = 0;
    /// A layer by number or by the name given in physics.json.
    virtual int Layer(const Json& value) = 0;
    /// The types the loader knows.
    virtual const TypeRegistry& Types() const = 0;
};

template <class V>
void CheckRange(const LoadContext& ctx, std::string_view field, V value, V lo, V hi,
                std::string_view unit) {
    if (value >= lo && value <= hi)
        return;
    const auto text = [](V v) {
        if constexpr (std::is_integral_v<V>)
            return std::to_string(v);
        else
            return FormatNumber(static_cast<double>(v));
    };
    const std::string named = field.empty() ? "" : "field \"" + std::string(field) + "\": ";
    ctx.Fail(named + "must lie in [" + text(lo) + ", " + text(hi) + "]" + std::string(unit) +
             ", not " + text(value));
}

namespace fieldcheck {
/// `v` as the checks' messages show it.
template <class V>
std::string Text(V v) {
    if constexpr (std::is_integral_v<V>)
        return std::to_string(v);
    else
        return FormatNumber(static_cast<double>(v));
}
}  // namespace fieldcheck

template <class V>
void CheckAtLeast(const LoadContext& ctx, std::string_view field, V value, V lo) {
    if (!(value >= lo))
        ctx.Fail("field \"" + std::string(field) + "\": must be " + fieldcheck::Text(lo) +
                 " or more, not " + fieldcheck::Text(value));
}

template <class V>
void CheckAbove(const LoadContext& ctx, std::string_view field, V value, V bound) {
    if (!(value > bound))
        ctx.Fail("field \"" + std::string(field) + "\": must be above " + fieldcheck::Text(bound) +
                 ", not " + fieldcheck::Text(value));
}

/// What cloning asks: the copy of an object inside the cloned tree, or the
/// object itself when it lies outside.
class CloneContext {
public:
    virtual ~CloneContext() = default;
    /// The copy of `original`, or `original` itself outside the cloned tree.
    virtual GameObject* Map(GameObject* original) const = 0;
};

/// How one kind of value loads and copies. The templates below hand every
/// look into the JSON to the functions of `fieldjson`, defined in Fields.cpp,
/// so that a source writing a table never parses nlohmann's header.
/// Each has `static void Load(V& out, const Json& j, LoadContext& ctx)`, which
/// reads the value `j` holds and fails through `ctx` when it does not fit, and
/// `static void Copy(V& out, const V& in, const CloneContext& ctx)`, which
/// copies a field into its clone.
template <class V, class = void>
struct FieldTraits;

namespace fieldjson {

/// Checks the kind and range of `j` and stores it (these six overloads).
void LoadValue(bool& out, const Json& j, LoadContext& ctx);
void LoadValue(int& out, const Json& j, LoadContext& ctx);
void LoadValue(unsigned& out, const Json& j, LoadContext& ctx);
void LoadValue(float& out, const Json& j, LoadContext& ctx);
void LoadValue(double& out, const Json& j, LoadContext& ctx);
void LoadValue(std::string& out, const Json& j, LoadContext& ctx);
/// An array of exactly out.size() numbers of the element type.
void LoadNumbers(std::span<float> out, const Json& j, LoadContext& ctx);
/// The same for whole numbers.
void LoadNumbers(std::span<int> out, const Json& j, LoadContext& ctx);
/// The index in `names` of the name `j` holds; fails listing them all.
std::size_t LoadChoice(const Json& j, std::span<const std::string_view> names, LoadContext& ctx);
/// Nothing for null, the string otherwise; anything else fails with `expected`.
std::optional<std::string> LoadNullOrString(const Json& j, LoadContext& ctx, const char* expected);
/// The length of the array `j`; fails when it is not one.
std::size_t ArraySize(const Json& j, LoadContext& ctx);
/// Element `index` of the array `j`.
const Json& Element(const Json& j, std::size_t index);
/// A scene event's list of {"target", "operation"} calls.
void LoadPersistentCalls(PersistentCalls& out, const Json& j, LoadContext& ctx);

}  // namespace fieldjson

/// Numbers, booleans and strings, as JSON holds them.
template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_arithmetic_v<V> || std::is_same_v<V, std::string>>> {
    static void Load(V& out, const Json& j, LoadContext& ctx) { fieldjson::LoadValue(out, j, ctx); }
    static void Copy(V& out, const V& in, const CloneContext&) { out = in; }
};

/// Enumerations, by the names EnumNames<E> gives.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Load(E& out, const Json& j, LoadContext& ctx) {
        constexpr auto& values = EnumNames<E>::values;
        std::array<std::string_view, values.size()> names;
        for (std::size_t i = 0; i < values.size(); ++i)
            names[i] = values[i].first;
        out = values[fieldjson::LoadChoice(j, names, ctx)].second;
    }
    static void Copy(E& out, const E& in, const CloneContext&) { out = in; }
};

/// Vectors, as arrays of N numbers.
template <int N, class T>
struct FieldTraits<glm::vec<N, T, glm::defaultp>> {
    using V = glm::vec<N, T, glm::defaultp>;
    static void Load(V& out, const Json& j, LoadContext& ctx) {
        std::array<T, N> numbers{};
        fieldjson::LoadNumbers(numbers, j, ctx);
        for (int i = 0; i < N; ++i)
            out[i] = numbers[static_cast<std::size_t>(i)];
    }
    static void Copy(V& out, const V& in, const CloneContext&) { out = in; }
};

/// Colours, as "#rrggbb", "#rrggbbaa" or [r, g, b, a].
template <>
struct FieldTraits<Color> {
    static void Load(Color& out, const Json& j, LoadContext& ctx);
    static void Copy(Color& out, const Color& in, const CloneContext&) { out = in; }
};

/// Layer sets, as a list of layers by number or name.
template <>
struct FieldTraits<LayerMask> {
    static void Load(LayerMask& out, const Json& j, LoadContext& ctx);
    static void Copy(LayerMask& out, const LayerMask& in, const CloneContext&) { out = in; }
};

/// Operations, as "Type.Method".
template <>
struct FieldTraits<OperationRef> {
    static void Load(OperationRef& out, const Json& j, LoadContext& ctx);
    static void Copy(OperationRef& out, const OperationRef& in, const CloneContext&) { out = in; }
};

/// References to objects or their components, by path; a clone's point into its own tree.
template <class T>
struct FieldTraits<Ref<T>> {
    static void Load(Ref<T>& out, const Json& j, LoadContext& ctx) {
        std::optional<std::string> reference = fieldjson::LoadNullOrString(
            j, ctx, "expected a reference (an object path or an asset file)");
        if (!reference) {
            out = nullptr;
            return;
        }
        ctx.Defer([&out, &ctx, reference = std::move(*reference)] {
            GameObject& object = ctx.Object(reference);
            if constexpr (std::is_same_v<T, GameObject>) {
                out = &object;
            } else {
                T* target = object.GetComponent<T>();
                if (!target)
                    ctx.Fail("\"" + reference + "\" has no component of the needed type");
                out = target;
            }
        });
    }
    static void Copy(Ref<T>& out, const Ref<T>& in, const CloneContext& ctx) {
        T* original = in.get();
        if (!original) {
            out = nullptr;
            return;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            out = ctx.Map(original);
        } else {
            GameObject* from = &original->gameObject();
            GameObject* to = ctx.Map(from);
            if (to == from) {
                out = original;
                return;
            }
            // Removed components are not cloned, so count only the others.
            std::size_t index = 0;
            for (const auto& c : from->components()) {
                if (c.get() == original)
                    break;
                if (!c->removed())
                    ++index;
            }
            out = dynamic_cast<T*>(to->components()[index].get());
        }
    }
};

/// Data assets, by file; null for none.
template <class D>
struct FieldTraits<std::shared_ptr<D>, std::enable_if_t<std::is_base_of_v<DataAsset, D>>> {
    static void Load(std::shared_ptr<D>& out, const Json& j, LoadContext& ctx) {
        const std::optional<std::string> file =
            fieldjson::LoadNullOrString(j, ctx, "expected the path of a data asset file");
        if (!file) {
            out = nullptr;
            return;
        }
        out = std::dynamic_pointer_cast<D>(ctx.Data(*file));
        if (!out)
            ctx.Fail("\"" + *file + "\" holds another kind of data asset");
    }
    static void Copy(std::shared_ptr<D>& out, const std::shared_ptr<D>& in, const CloneContext&) {
        out = in;
    }
};

/// A value that may be left out: absent from the data, it stays empty.
template <class V>
struct FieldTraits<std::optional<V>> {
    static void Load(std::optional<V>& out, const Json& j, LoadContext& ctx) {
        FieldTraits<V>::Load(out.emplace(), j, ctx);
    }
    static void Copy(std::optional<V>& out, const std::optional<V>& in, const CloneContext& ctx) {
        if (!in) {
            out.reset();
            return;
        }
        FieldTraits<V>::Copy(out.emplace(), *in, ctx);
    }
};

/// Lists, element by element.
template <class V>
struct FieldTraits<std::vector<V>> {
    static void Load(std::vector<V>& out, const Json& j, LoadContext& ctx) {
        // Sized before the elements load: deferred references point into it.
        out.assign(fieldjson::ArraySize(j, ctx), V{});
        for (std::size_t i = 0; i < out.size(); ++i)
            FieldTraits<V>::Load(out[i], fieldjson::Element(j, i), ctx);
    }
    static void Copy(std::vector<V>& out, const std::vector<V>& in, const CloneContext& ctx) {
        out.assign(in.size(), V{});
        for (std::size_t i = 0; i < in.size(); ++i)
            FieldTraits<V>::Copy(out[i], in[i], ctx);
    }
};

/// Scene events, by their list of calls.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_base_of_v<PersistentCalls, E>>> {
    static void Load(E& out, const Json& j, LoadContext& ctx) {
        fieldjson::LoadPersistentCalls(out, j, ctx);
    }
    static void Copy(E& out, const E& in, const CloneContext& ctx) {
        // Listeners subscribed in code belong to the original; only scene data is copied.
        out.calls.assign(in.calls.size(), {});
        for (std::size_t i = 0; i < in.calls.size(); ++i) {
            FieldTraits<Ref<GameObject>>::Copy(out.calls[i].target, in.calls[i].target, ctx);
            out.calls[i].operation = in.calls[i].operation;
        }
    }
};

/// The fields of every type derived from Root (Component or DataAsset).
template <class Root>
class FieldTable {
public:
    /// One field as listed.
    struct Field {
        std::string name;  ///< as files name it
        /// Reads the field of a component or asset from its JSON.
        std::function<void(Root&, const Json&, LoadContext&)> load;
        /// Copies the field from an original into its clone.
        std::function<void(Root&, const Root&, const CloneContext&)> copy;
    };

    /// Lists a public field of C (C derives from Root).
    template <class C, class V>
    FieldTable& Add(std::string name, V C::*member) {
        static_assert(std::is_base_of_v<Root, C>);
        fields_.push_back({std::move(name),
                           [member](Root& owner, const Json& j, LoadContext& ctx) {
                               FieldTraits<V>::Load(static_cast<C&>(owner).*member, j, ctx);
                           },
                           [member](Root& to, const Root& from, const CloneContext& ctx) {
                               FieldTraits<V>::Copy(static_cast<C&>(to).*member,
                                                    static_cast<const C&>(from).*member, ctx);
                           }});
        return *this;
    }
    /// Lists a public operation without arguments that scene data may call
    /// (interface buttons): `t.Operation("StartGame", &UIManager::StartGame)`.
    template <class C>
    FieldTable& Operation(std::string name, void (C::*method)()) {
        static_assert(std::is_base_of_v<Root, C>);
        operations_.push_back({std::move(name),
                               [method](Root& owner, bool) { (static_cast<C&>(owner).*method)(); },
                               false});
        return *this;
    }
    /// An operation taking one bool, for scripts and event listeners.
    template <class C>
    FieldTable& Operation(std::string name, void (C::*method)(bool)) {
        static_assert(std::is_base_of_v<Root, C>);
        operations_.push_back(
            {std::move(name),
             [method](Root& owner, bool value) { (static_cast<C&>(owner).*method)(value); }, true});
        return *this;
    }
    /// A rule the loaded values must keep, checked once the file's references
    /// are resolved: call ctx.Fail with what is wrong.
    template <class C>
    FieldTable& Check(std::function<void(const C&, LoadContext&)> check) {
        checks_.push_back([check](const Root& owner, LoadContext& ctx) {
            check(static_cast<const C&>(owner), ctx);
        });
        return *this;
    }
    /// One operation as listed.
    struct Op {
        std::string name;                       ///< the method's name
        std::function<void(Root&, bool)> call;  ///< calls it on a component
        bool takesBool;                         ///< whether it takes the bool
    };
    /// The rules listed with Check, in order.
    const std::vector<std::function<void(const Root&, LoadContext&)>>& checks() const {
        return checks_;
    }
    /// The operation listed as `name`, or nullptr.
    const Op* FindOperation(std::string_view name) const {
        for (const Op& op : operations_)
            if (op.name == name)
                return &op;
        return nullptr;
    }

    /// The field listed as `name`, or nullptr.
    const Field* Find(std::string_view name) const {
        for (const Field& f : fields_)
            if (f.name == name)
                return &f;
        return nullptr;
    }
    /// Every field, in the order listed.
    const std::vector<Field>& fields() const { return fields_; }

private:
    std::vector<Field> fields_;
    std::vector<Op> operations_;
    std::vector<std::function<void(const Root&, LoadContext&)>> checks_;
};

/// A component or data asset type known by name.
template <class Root>
struct TypeInfo {
    std::string name;                             ///< as files name it
    std::function<std::unique_ptr<Root>()> make;  ///< a new one with default values
    /// Whether an object is of this type or derived from it.
    std::function<bool(const Root&)> is;
    FieldTable<Root> fields;  ///< what T's DescribeFields listed
};

/// Every component and data asset type the loader and cloning know.
class TypeRegistry {
public:
    /// Registers T under `name`; T provides `static void DescribeFields(FieldTable<Root>&)`.
    template <class T>
    TypeRegistry& Add(std::string name) {
        if constexpr (std::is_base_of_v<Component, T>)
            Insert<T>(components_, componentsByType_, std::move(name));
        else
            Insert<T>(data_, dataByType_, std::move(name));
        return *this;
    }
    /// The component type registered as `name`, or nullptr.
    const TypeInfo<Component>* FindComponent(std::string_view name) const;
    /// The registered type of `c` itself, or nullptr.
    const TypeInfo<Component>* FindComponent(const Component& c) const;
    /// The data asset type registered as `name`, or nullptr.
    const TypeInfo<DataAsset>* FindData(std::string_view name) const;

private:
    template <class T, class Root>
    static void Insert(std::vector<std::unique_ptr<TypeInfo<Root>>>& list,
                       std::unordered_map<std::type_index, const TypeInfo<Root>*>& byType,
                       // Taken by value and moved below, a move clang-tidy 14 does not see
                       // through the template.
                       // NOLINTNEXTLINE(performance-unnecessary-value-param)
                       std::string name) {
        auto info = std::make_unique<TypeInfo<Root>>();
        info->name = std::move(name);
        info->make = [] { return std::make_unique<T>(); };
        info->is = [](const Root& r) { return dynamic_cast<const T*>(&r) != nullptr; };
        T::DescribeFields(info->fields);
        byType[std::type_index(typeid(T))] = info.get();
        list.push_back(std::move(info));
    }

    std::vector<std::unique_ptr<TypeInfo<Component>>> components_;
    std::unordered_map<std::type_index, const TypeInfo<Component>*> componentsByType_;
    std::vector<std::unique_ptr<TypeInfo<DataAsset>>> data_;
    std::unordered_map<std::type_index, const TypeInfo<DataAsset>*> dataByType_;
};

}  // namespace ink
