// A scene runner for engine tests: engine types plus the probe components
// below, assets from tests/data (or any folder).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/EngineTypes.h"
#include "platform/Fields.h"
#include "platform/Physics2D.h"
#include "platform/Scene.h"

namespace ink::test {

/// Records every callback it gets, as "name:callback", into a shared log.
class Probe : public Component {
public:
    std::string label = "probe";
    Ref<GameObject> target;
    int counter = 0;

    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }
    static void DescribeFields(FieldTable<Component>& t) {
        t.Add("label", &Probe::label).Add("target", &Probe::target).Add("counter", &Probe::counter);
    }

protected:
    void OnCreate() override { Log().push_back(label + ":create"); }
    void OnStart() override { Log().push_back(label + ":start"); }
    void OnFrame() override { Log().push_back(label + ":frame"); }
    void OnPhysicsStep() override { Log().push_back(label + ":step"); }
    void OnCollisionBegin(const Collision2D& c) override {
        Log().push_back(label + ":collision:" + c.gameObject->name() + ":" + c.gameObject->tag());
    }
    void OnTriggerEnter(Collider2D& other) override {
        Log().push_back(label + ":enter:" + other.gameObject().name());
    }
    void OnTriggerExit(Collider2D& other) override {
        Log().push_back(label + ":exit:" + other.gameObject().name());
    }
};

inline const TypeRegistry& TestTypes() {
    static const TypeRegistry types = [] {
        TypeRegistry t;
        RegisterEngineTypes(t);
        t.Add<Probe>("Probe");
        return t;
    }();
    return types;
}

inline std::filesystem::path TestData() {
    return INKBLADE_TEST_DATA;
}

/// A scene over tests/data with the probe log cleared.
inline std::unique_ptr<Scene> MakeScene(std::filesystem::path root = TestData(),
                                        std::uint64_t seed = 1) {
    Probe::Log().clear();
    return std::make_unique<Scene>(SceneSetup{std::move(root), &TestTypes(), seed});
}

inline constexpr float kFrame = 1.0f / 60.0f;

}  // namespace ink::test
