// Keeps an interface element over a world object, as the camera sees it.
#pragma once

#include "platform/Camera.h"
#include "platform/Component.h"

namespace ink {

class UiWorldObjectAligner : public Component {
public:
    /// From now on the element follows `target`'s world position on screen.
    void UpdateTarget(GameObject* target);
    GameObject* currentTarget() const { return target.get(); }

    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    Ref<Camera> cam;
    Ref<GameObject> target;
};

}  // namespace ink
