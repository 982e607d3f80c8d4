// The JSON asset loader.
//
// An object file lists, per object: name, tag, layer, active, position,
// rotation (Euler degrees), scale, components (a "type" and field values) and
// children. A scene file holds {"objects": [...]}, a template file one object,
// a data asset file {"type": ..., fields}. References name objects by path in
// the same file ("Root/Child"), a template by file ("templates/x.json") or an
// object inside one ("templates/x.json#Root/Child"). Every value is checked;
// the first problem stops the load with a message naming file, object, field.
#include "platform/Assets.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/JsonNumber.h"

namespace ink {

namespace {

const std::set<std::string> kObjectKeys = {"name",       "template", "tag",      "layer",
                                           "active",     "position", "rotation", "scale",
                                           "components", "children"};

/// Maps template objects to their copies while a template is copied in.
class CopyMap : public CloneContext {
public:
    GameObject* Map(GameObject* original) const override {
        auto it = map.find(original);
        return it == map.end() ? original : it->second;
    }
    std::map<const GameObject*, GameObject*> map;
    std::vector<std::pair<const GameObject*, GameObject*>> pairs;
};

}  // namespace

/// Loads one file: builds its objects, then resolves the references.
class FileLoader : public LoadContext {
public:
    FileLoader(AssetLibrary& library, std::string file)
        : library_(library), file_(std::move(file)) {}

    std::string Where() const override {
        std::string where = file_;
        if (!object_.empty())
            where += ": object \"" + object_ + "\"";
        if (!component_.empty())
            where += ": component " + component_;
        if (!field_.empty())
            where += ": field \"" + field_ + "\"";
        return where + ": ";
    }

    void Defer(std::function<void()> resolve) override {
        deferred_.push_back({object_, component_, field_, std::move(resolve)});
    }

    GameObject& Object(const std::string& reference) override {
        const auto hash = reference.find('#');
        const bool isFile = reference.ends_with(".json") || hash != std::string::npos;
        if (!isFile) {
            if (GameObject* o = FindIn(*roots_, reference))
                return *o;
            Fail("no object at path \"" + reference + "\" in this file");
        }
        const std::string file = reference.substr(0, hash);
        GameObject& root = *library_.Load(file, AssetLibrary::Kind::Template, this).roots.front();
        if (hash == std::string::npos)
            return root;
        std::vector<GameObject*> roots{&root};
        if (GameObject* o = FindIn(roots, reference.substr(hash + 1)))
            return *o;
        Fail("no object at path \"" + reference.substr(hash + 1) + "\" in " + file);
    }

    std::shared_ptr<DataAsset> Data(const std::string& file) override {
        return library_.Load(file, AssetLibrary::Kind::Data, this).data;
    }
    const TypeRegistry& Types() const override { return *types; }

    int Layer(const Json& value) override {
        if (value.is_number_integer()) {
            if (!NumberFits<int>(value) || value.get<int>() < 0 || value.get<int>() > 31)
                Fail("layer " + value.dump() + " is not in 0-31");
            return value.get<int>();
        }
        if (value.is_string()) {
            const int layer = library_.Physics().LayerNamed(value.get<std::string>());
            if (layer < 0)
                Fail("no layer named \"" + value.get<std::string>() + "\" in physics.json");
            return layer;
        }
        Fail("expected a layer number or name");
    }

    /// Parses the file; fails when it cannot be read or is not JSON.
    Json Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            Fail("cannot read the file (" + path.string() + ")");
        std::stringstream text;
        text << in.rdbuf();
        try {
            return Json::parse(text.str());
        } catch (const Json::exception& e) {
            // Also valid JSON past what the parser holds, such as 1e999.
            Fail(std::string("not valid JSON: ") + e.what());
        }
    }

    void LoadScene(const Json& j, AssetLibrary::File& out) {
        if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
            Fail("a scene file holds {\"objects\": [...]}");
        for (const auto& [key, value] : j.items())
            if (key != "objects")
                Fail("unknown key \"" + key + "\"");
        for (const Json& entry : j["objects"])
            out.roots.push_back(&LoadObject(entry, nullptr, out));
    }

    void LoadTemplate(const Json& j, AssetLibrary::File& out) {
        out.roots.push_back(&LoadObject(j, nullptr, out));
    }

    void LoadData(const Json& j, AssetLibrary::File& out, const TypeRegistry& registry) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            Fail("a data asset file holds {\"type\": ..., fields}");
        const std::string type = j["type"].get<std::string>();
        const TypeInfo<DataAsset>* info = registry.FindData(type);
        if (!info)
            Fail("unknown data asset type \"" + type + "\"");
        component_ = type;
        std::shared_ptr<DataAsset> data = info->make();
        LoadFields(*data, info->fields, j);
        component_.clear();
        out.data = std::move(data);
    }

    /// Runs the deferred reference resolutions, then the types' checks.
    void Resolve() {
        for (auto& d : deferred_) {
            object_ = d.object;
            component_ = d.component;
            field_ = d.field;
            d.resolve();
        }
        deferred_.clear();
        field_.clear();
        for (const Loaded& l : loaded_) {
            object_ = l.object;
            component_ = l.info->name;
            for (const auto& check : l.info->fields.checks())
                check(*l.component, *this);
        }
        object_.clear();
        component_.clear();
    }

    /// Names the field that messages are about, for files without objects.
    void SetField(std::string field) { field_ = std::move(field); }

    const TypeRegistry* types = nullptr;
    const std::vector<GameObject*>* roots_ = nullptr;  // the file's top-level objects

private:
    struct Deferred {
        std::string object, component, field;
        std::function<void()> resolve;
    };
    struct Loaded {
        std::string object;
        const TypeInfo<Component>* info;
        const Component* component;
    };

    GameObject* FindIn(const std::vector<GameObject*>& roots, std::string_view path) const {
        const auto slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        for (GameObject* root : roots)
            if (root->name() == head)
                return slash == std::string_view::npos ? root
                                                       : root->FindChild(path.substr(slash + 1));
        return nullptr;
    }

    template <class Root>
    void LoadFields(Root& owner, const FieldTable<Root>& table, const Json& entry) {
        for (const auto& [key, value] : entry.items()) {
            if (key == "type")
                continue;
            const auto* field = table.Find(key);
            field_ = key;
            if (!field)
                Fail("unknown field");
            field->load(owner, value, *this);
        }
        field_.clear();
    }

    GameObject& LoadObject(const Json& entry, GameObject* parent, AssetLibrary::File& out) {
        if (!entry.is_object())
            Fail("expected an object description");
        if (!entry.contains("name") || !entry["name"].is_string())
            Fail("an object needs a \"name\"");
        const std::string name = entry["name"].get<std::string>();
        const std::string outer = object_;
        object_ = outer.empty() ? name : outer + "/" + name;
        if (++depth_ > kMaxObjectDepth)
            Fail(TooDeep());
        for (const auto& [key, value] : entry.items())
            if (!kObjectKeys.contains(key))
                Fail("unknown key \"" + key + "\"");

        GameObject* made = nullptr;
        if (entry.contains("template")) {
            // An instance of a template: its whole tree, then this object's own values.
            field_ = "template";
            if (!entry["template"].is_string())
                Fail("expected the path of a template file");
            GameObject& source = *library_
                                      .Load(entry["template"].get<std::string>(),
                                            AssetLibrary::Kind::Template, this, true)
                                      .roots.front();
            if (depth_ - 1 + Height(source) > kMaxObjectDepth)
                Fail(TooDeep());
            field_.clear();
            CopyMap copies;
            made = &CopyIn(source, parent, out, copies);
            for (auto [from, to] : copies.pairs)
                for (std::size_t i = 0; i < from->components().size(); ++i) {
                    const auto* type = types->FindComponent(*from->components()[i]);
                    for (const auto& field : type->fields.fields())
                        field.copy(*to->components()[i], *from->components()[i], copies);
                }
            made->SetName(name);
        } else {
            out.objects.push_back(std::make_unique<GameObject>(nullptr, name));
            made = out.objects.back().get();
            if (parent)
                made->SetParent(parent, false);
        }
        GameObject& o = *made;
        LoadObjectValues(entry, o);
        if (entry.contains("components")) {
            if (!entry["components"].is_array())
                Fail("\"components\" must be an array");
            for (const Json& c : entry["components"])
                LoadComponent(c, o);
        }
        if (entry.contains("children")) {
            if (!entry["children"].is_array())
                Fail("\"children\" must be an array");
            for (const Json& child : entry["children"])
                LoadObject(child, &o, out);
        }
        object_ = outer;
        --depth_;
        return o;
    }

    static std::string TooDeep() {
        return "children nest deeper than " + std::to_string(kMaxObjectDepth) + " levels";
    }

    /// Levels of objects in a loaded tree, its root included (bounded by the depth limit).
    static int Height(const GameObject& o) {
        int below = 0;
        for (const GameObject* child : o.children())
            below = std::max(below, Height(*child));
        return below + 1;
    }

    GameObject& CopyIn(const GameObject& from, GameObject* parent, AssetLibrary::File& out,
                       CopyMap& copies) {
        out.objects.push_back(std::make_unique<GameObject>(nullptr, from.name()));
        GameObject& to = *out.objects.back();
        if (parent)
            to.SetParent(parent, false);
        to.SetTag(from.tag());
        to.SetLayer(from.layer());
        to.SetActive(from.activeSelf());
        to.SetLocalPosition(from.localPosition());
        to.SetLocalRotation(from.localRotation());
        to.SetLocalScale(from.localScale());
        for (const auto& c : from.components())
            to.AddComponent(types->FindComponent(*c)->make());
        copies.map[&from] = &to;
        copies.pairs.push_back({&from, &to});
        for (const GameObject* child : from.children())
            CopyIn(*child, &to, out, copies);
        return to;
    }

    void LoadObjectValues(const Json& entry, GameObject& o) {
        auto value = [&](const char* key, auto& into) {
            if (!entry.contains(key))
                return false;
            field_ = key;
            FieldTraits<std::decay_t<decltype(into)>>::Load(into, entry[key], *this);
            field_.clear();
            return true;
        };
        std::string tag;
        if (value("tag", tag))
            o.SetTag(tag);
        if (entry.contains("layer")) {
            field_ = "layer";
            o.SetLayer(Layer(entry["layer"]));
            field_.clear();
        }
        bool active = true;
        if (value("active", active))
            o.SetActive(active);
        glm::vec3 v{0.0f};
        if (value("position", v)) {
            Bound("position", v, kMaxPosition);
            o.SetLocalPosition(v);
        }
        if (value("rotation", v))
            o.SetLocalRotation(Euler(v));
        if (value("scale", v)) {
            Bound("scale", v, kMaxScale);
            o.SetLocalScale(v);
        }
    }

    // Far past any level or screen, and where a float still tells apart the
    // ends of a fighter's one-unit ground probe (Box2D asserts on a ray of length 0).
    static constexpr float kMaxPosition = 1e6f;
    static constexpr float kMaxScale = 1e4f;

    void Bound(const char* field, glm::vec3 v, float limit) const {
        for (int i = 0; i < 3; ++i)
            if (!(std::abs(v[i]) <= limit))
                Fail("field \"" + std::string(field) + "\": each axis must lie in [-" +
                     FormatNumber(limit) + ", " + FormatNumber(limit) + "], not " +
                     FormatNumber(v[i]));
    }

    void LoadComponent(const Json& entry, GameObject& o) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
            Fail("a component needs a \"type\"");
        const std::string type = entry["type"].get<std::string>();
        const TypeInfo<Component>* info = types->FindComponent(type);
        if (!info)
            Fail("unknown component type \"" + type + "\"");
        component_ = type;
        std::unique_ptr<Component> c = info->make();
        Component& ref = *c;
        o.AddComponent(std::move(c));
        LoadFields(ref, info->fields, entry);
        loaded_.push_back({object_, info, &ref});
        component_.clear();
    }

    AssetLibrary& library_;
    std::string file_;
    std::string object_, component_, field_;
    std::vector<Deferred> deferred_;
    std::vector<Loaded> loaded_;
    int depth_ = 0;  // of the object being loaded; its roots are at 1

    friend class AssetLibrary;
};

AssetLibrary::AssetLibrary(std::filesystem::path root, const TypeRegistry& types,
                           SceneRule sceneRule)
    : root_(std::move(root)), types_(types), sceneRule_(std::move(sceneRule)) {}

AssetLibrary::~AssetLibrary() = default;

std::string AssetLibrary::Key(const std::string& file) const {
    const std::filesystem::path p(file);
    return (p.is_absolute() ? p : root_ / p).lexically_normal().string();
}

std::string AssetLibrary::Shown(const std::string& key) const {
    const std::string root = (root_ / "").lexically_normal().string();
    return key.starts_with(root) ? key.substr(root.size()) : key;
}

namespace {

const char* KindName(int kind) {
    static const char* const names[] = {"a scene file", "a template", "a data asset file"};
    return names[kind];
}

}  // namespace

AssetLibrary::File& AssetLibrary::Load(const std::string& file, Kind kind, const LoadContext* from,
                                       bool whole) {
    const std::string key = Key(file);
    FileLoader own(*this, file);
    const LoadContext& asker = from ? *from : own;
    if (auto it = files_.find(key); it != files_.end()) {
        // A file met again while it loads would hand out a half-made tree: one still
        // being built to a reference, one whose references are not yet resolved to a copy.
        const bool loading = std::find(loading_.begin(), loading_.end(), key) != loading_.end();
        if (it->second->building || (whole && loading)) {
            std::string chain;
            for (auto at = std::find(loading_.begin(), loading_.end(), key); at != loading_.end();
                 ++at)
                chain += Shown(*at) + " -> ";
            asker.Fail("the file refers to itself while it loads: " + chain + Shown(key));
        }
        if (it->second->kind != kind)
            asker.Fail(Shown(key) + " is " + KindName(static_cast<int>(it->second->kind)) +
                       ", not " + KindName(static_cast<int>(kind)));
        return *it->second;
    }
    FileLoader& loader = own;
    loader.types = &types_;
    auto owned = std::make_unique<File>();
    File& f = *owned;
    f.kind = kind;
    files_[key] = std::move(owned);
    loading_.push_back(key);
    try {
        loader.roots_ = &f.roots;
        const Json j = loader.Read(key);
        if (kind == Kind::Scene)
            loader.LoadScene(j, f);
        if (kind == Kind::Template)
            loader.LoadTemplate(j, f);
        if (kind == Kind::Data)
            loader.LoadData(j, f, types_);
        // References may name the file's own objects from here on: they all exist.
        f.building = false;
        loader.Resolve();
        if (kind == Kind::Scene && sceneRule_)
            sceneRule_(f.roots, loader);
    } catch (...) {
        loading_.pop_back();
        files_.erase(key);
        throw;
    }
    loading_.pop_back();
    return f;
}

const std::vector<GameObject*>& AssetLibrary::Scene(const std::string& file) {
    return Load(file, Kind::Scene).roots;
}

GameObject& AssetLibrary::Template(const std::string& file) {
    return *Load(file, Kind::Template).roots.front();
}

std::shared_ptr<DataAsset> AssetLibrary::Data(const std::string& file) {
    return Load(file, Kind::Data).data;
}

namespace {

/// physics.json: {"fixedDeltaTime", "gravity", "velocityIterations",
/// "positionIterations", "subSteps", "continuous", "weldProjection", "killDepth",
/// "layers": {"8": "Ground"},
/// "collidesOnlyWith": {"Reach": ["Limbs"]}, "ignore": [["Limbs", "Limbs"]]}.
/// Every pair of layers collides unless a layer's "collidesOnlyWith" list
/// leaves the other out, or "ignore" names the pair.
// A few lines too long: the plain keys, then the layer matrix; to be split in two when the
// engine core is split.
// NOLINTNEXTLINE(readability-function-size)
void ReadPhysics(FileLoader& loader, const Json& j, PhysicsSettings& out) {
    if (!j.is_object())
        loader.Fail("expected an object");
    auto number = [&](const Json& v, auto& into) {
        FieldTraits<std::decay_t<decltype(into)>>::Load(into, v, loader);
    };
    // Ranges the frame loop and Box2D run in: the longest frame (a third of a
    // second) takes a few hundred steps at the shortest step, and no speed
    // reached within a match overflows a float.
    for (const auto& [key, value] : j.items()) {
        loader.SetField(key);
        if (key == "fixedDeltaTime") {
            number(value, out.fixedDeltaTime);
            CheckRange(loader, "", out.fixedDeltaTime, 0.001f, 0.1f, " seconds");
        } else if (key == "gravity") {
            number(value, out.gravity);
            for (const float g : {out.gravity.x, out.gravity.y})
                if (!(std::abs(g) <= 1000.0f))
                    loader.Fail("each axis must lie in [-1000, 1000], not " + FormatNumber(g));
        } else if (key == "velocityIterations") {
            number(value, out.velocityIterations);
            CheckRange(loader, "", out.velocityIterations, 1, 100);
        } else if (key == "positionIterations") {
            number(value, out.positionIterations);
            CheckRange(loader, "", out.positionIterations, 0, 100);
        } else if (key == "subSteps") {
            number(value, out.subSteps);
            CheckRange(loader, "", out.subSteps, 1, 16);
        } else if (key == "continuous") {
            number(value, out.continuous);
        } else if (key == "weldProjection") {
            number(value, out.weldProjection);
        } else if (key == "killDepth") {
            number(value, out.killDepth);
        } else if (key == "layers") {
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
        } else if (key != "ignore" && key != "collidesOnlyWith") {
            loader.SetField("");
            loader.Fail("unknown key \"" + key + "\"");
        }
    }
    loader.SetField("collidesOnlyWith");
    auto layer = [&](const Json& v) {
        if (NumberFits<int>(v) && v.get<int>() >= 0 && v.get<int>() < 32)
            return v.get<int>();
        if (v.is_string() && out.LayerNamed(v.get<std::string>()) >= 0)
            return out.LayerNamed(v.get<std::string>());
        loader.Fail("unknown layer " + v.dump());
    };
    if (j.contains("collidesOnlyWith")) {
        const Json& only = j["collidesOnlyWith"];
        if (!only.is_object())
            loader.Fail("\"collidesOnlyWith\" maps a layer to the layers it meets");
        for (const auto& [name, list] : only.items()) {
            const int a = layer(Json(name));
            if (!list.is_array())
                loader.Fail("\"collidesOnlyWith\": a list of layers for " + name);
            std::uint32_t keep = 0;
            for (const Json& other : list)
                keep |= 1u << layer(other);
            for (int b = 0; b < 32; ++b)
                if (!((keep >> b) & 1u)) {
                    out.collides[a] &= ~(1u << b);
                    out.collides[b] &= ~(1u << a);
                }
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
        const int a = layer(pair[0]);
        const int b = layer(pair[1]);
        out.collides[a] &= ~(1u << b);
        out.collides[b] &= ~(1u << a);
    }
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
        ReadPhysics(loader, loader.Read(path), *settings);
    }
    physics_ = std::move(settings);
    return *physics_;
}

}  // namespace ink
