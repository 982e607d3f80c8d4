/*
 * Turns the JSON of one asset file into objects or a data asset, put into an AssetLibrary::File.
 * Read parses the text, one of the public Load methods builds from it, and Resolve finishes;
 * `types` must be set before objects are loaded, and `roots_` before a plain path is looked up.
 * During the build object_, component_ and field_ follow the place being read, and Where turns
 * them into a prefix for messages. Work passed to Defer waits until Resolve, so a reference can
 * name an object that comes later in the file.
 */
#include "platform/engine/FileLoader.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/GameObject.h"
#include "platform/engine/FileRead.h"
#include "platform/engine/JsonNumber.h"
#include "platform/engine/ObjectCloner.h"

namespace ink {

namespace {

// LoadObject refuses a key missing here, so a new object key has to be added to this set as well
// as read.
const std::set<std::string> kObjectKeys = {"name",       "template", "tag",      "layer",
                                           "active",     "position", "rotation", "scale",
                                           "components", "children"};

// Far past any level or screen, and where a float still tells apart the
// ends of a fighter's one-unit ground probe (Box2D asserts on a ray of length 0).
constexpr float kMaxPosition = 1e6f;
constexpr float kMaxScale = 1e4f;

std::string TooDeep() {
    return "children nest deeper than " + std::to_string(kMaxObjectDepth) + " levels";
}

/// Levels of objects in a loaded tree, its root included (bounded by the depth limit).
int Height(const GameObject& o) {
    int below = 0;
    for (const GameObject* child : o.children())
        below = std::max(below, Height(*child));
    return below + 1;
}

}  // namespace

// Empty parts are left out: a bad field gives x.json: object "Root/Child": component Type: field
// "key": and a problem met before the first object gives just x.json: as the prefix.
std::string FileLoader::Where() const {
    std::string where = file_;
    if (!object_.empty())
        where += ": object \"" + object_ + "\"";
    if (!component_.empty())
        where += ": component " + component_;
    if (!field_.empty())
        where += ": field \"" + field_ + "\"";
    return where + ": ";
}

// Keeps the present place with the work, since object_, component_ and field_ have moved on by the
// time Resolve runs it.
void FileLoader::Defer(std::function<void()> resolve) {
    deferred_.push_back({object_, component_, field_, std::move(resolve)});
}

GameObject& FileLoader::Object(const std::string& reference) {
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
    // The path after '#' starts with the template root's own name, so the root is wrapped in a
    // list for FindIn to match.
    std::vector<GameObject*> roots{&root};
    if (GameObject* o = FindIn(roots, reference.substr(hash + 1)))
        return *o;
    Fail("no object at path \"" + reference.substr(hash + 1) + "\" in " + file);
}

std::shared_ptr<DataAsset> FileLoader::Data(const std::string& file) {
    return library_.Load(file, AssetLibrary::Kind::Data, this).data;
}

int FileLoader::Layer(const Json& value) {
    if (value.is_number_integer()) {
        // The fit is tested before any get<int>(), which would turn 4294967297 into 1 and let it
        // pass as a layer.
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

Json FileLoader::Read(const std::filesystem::path& path) {
    const FileRead read = ReadWholeFile(path, file_limits::kAsset);
    if (!read.ok())
        Fail("cannot read the file (" + path.string() + "): it " + read.reason);
    try {
        return Json::parse(read.bytes);
    } catch (const Json::exception& e) {
        // Also valid JSON past what the parser holds, such as 1e999.
        Fail(std::string("not valid JSON: ") + e.what());
    }
}

void FileLoader::LoadScene(const Json& j, AssetLibrary::File& out) {
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
        Fail("a scene file holds {\"objects\": [...]}");
    for (const auto& [key, value] : j.items())
        if (key != "objects")
            Fail("unknown key \"" + key + "\"");
    // A root joins out.roots only once its whole subtree is loaded, so during the load the list
    // lacks the roots still to come; path lookups belong in deferred work.
    for (const Json& entry : j["objects"])
        out.roots.push_back(&LoadObject(entry, nullptr, out));
}

void FileLoader::LoadTemplate(const Json& j, AssetLibrary::File& out) {
    out.roots.push_back(&LoadObject(j, nullptr, out));
}

void FileLoader::LoadData(const Json& j, AssetLibrary::File& out, const TypeRegistry& registry) {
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

// The deferred work must not call Defer itself: adding to deferred_ would upset the loop that
// walks it.
void FileLoader::Resolve() {
    for (auto& d : deferred_) {
        object_ = d.object;
        component_ = d.component;
        field_ = d.field;
        d.resolve();
    }
    deferred_.clear();
    // The checks run after all references are resolved, as a check may look at one. They concern a
    // whole component, so no field is named.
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

// For "Root/Child/Tip" the first root named "Root" is searched for "Child/Tip". Later roots of the
// same name are not tried, even when that search finds nothing. Null means no match.
GameObject* FileLoader::FindIn(const std::vector<GameObject*>& roots, std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (GameObject* root : roots)
        if (root->name() == head)
            return slash == std::string_view::npos ? root : root->FindChild(path.substr(slash + 1));
    return nullptr;
}

template <class Root>
void FileLoader::LoadFields(Root& owner, const FieldTable<Root>& table, const Json& entry) {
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

GameObject& FileLoader::LoadObject(const Json& entry, GameObject* parent, AssetLibrary::File& out) {
    if (!entry.is_object())
        Fail("expected an object description");
    if (!entry.contains("name") || !entry["name"].is_string())
        Fail("an object needs a \"name\"");
    const std::string name = entry["name"].get<std::string>();
    // Kept to be put back at the end: a sibling's path must start from the parent again, not from
    // this object.
    const std::string outer = object_;
    object_ = outer.empty() ? name : outer + "/" + name;
    if (++depth_ > kMaxObjectDepth)
        Fail(TooDeep());
    for (const auto& [key, value] : entry.items())
        if (!kObjectKeys.contains(key))
            Fail("unknown key \"" + key + "\"");

    GameObject& o = entry.contains("template") ? InstanceTemplate(entry, name, parent, out)
                                               : NewObject(out, name, parent);
    // The entry's own values come after the template's copy and so override it. The components and
    // children below are added to the copied ones, not matched with them.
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

GameObject& FileLoader::NewObject(AssetLibrary::File& out, std::string name, GameObject* parent) {
    // out.objects owns the objects of every level. Holding them by pointer keeps references and
    // parent links good when the vector grows.
    out.objects.push_back(std::make_unique<GameObject>(nullptr, std::move(name)));
    GameObject& o = *out.objects.back();
    if (parent)
        o.SetParent(parent, false);
    return o;
}

GameObject& FileLoader::InstanceTemplate(const Json& entry, const std::string& name,
                                         GameObject* parent, AssetLibrary::File& out) {
    // The template's whole tree, then this object's own values.
    field_ = "template";
    if (!entry["template"].is_string())
        Fail("expected the path of a template file");
    const GameObject& source =
        *library_
             .Load(entry["template"].get<std::string>(), AssetLibrary::Kind::Template, this, true)
             .roots.front();
    // Cloned objects do not pass through LoadObject's count, so their depth is checked here. The
    // copied root stands at depth_: at depth_ 3 a template of height 4 reaches level 3 - 1 + 4 =
    // 6.
    if (depth_ - 1 + Height(source) > kMaxObjectDepth)
        Fail(TooDeep());
    field_.clear();
    ObjectCloner cloner(*types,
                        [&out](const GameObject& original, GameObject* under) -> GameObject& {
                            GameObject& copy = NewObject(out, original.name(), under);
                            copy.SetLocalPosition(original.localPosition());
                            copy.SetLocalRotation(original.localRotation());
                            copy.SetLocalScale(original.localScale());
                            return copy;
                        });
    GameObject& made = cloner.CopyTree(source, parent);
    // Runs once the whole tree is copied, so that references within the template lead to the new
    // copies and not back into the template.
    cloner.CopyFields();
    made.SetName(name);
    return made;
}

void FileLoader::LoadObjectValues(const Json& entry, GameObject& o) {
    // Tells whether the key was there. When it is not, the setter is skipped and the template's
    // value or the default stays.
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

// Takes the field's name as an argument because field_ is already cleared when this runs.
void FileLoader::Bound(const char* field, glm::vec3 v, float limit) const {
    // Written as a negated <= because NaN fails every comparison and so is refused too. Zero and
    // negative values within the limit pass: a scale of -10000 does, 10000.5 does not.
    for (int i = 0; i < 3; ++i)
        if (!(std::abs(v[i]) <= limit))
            Fail("field \"" + std::string(field) + "\": each axis must lie in [-" +
                 FormatNumber(limit) + ", " + FormatNumber(limit) + "], not " + FormatNumber(v[i]));
}

void FileLoader::LoadComponent(const Json& entry, GameObject& o) {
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
    // The checks wait for Resolve, when references are set, so the component has to live until
    // then. Components cloned from a template are not listed here, so Resolve runs no checks on
    // them.
    loaded_.push_back({object_, info, &ref});
    component_.clear();
}

}  // namespace ink
