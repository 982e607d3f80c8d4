// Events whose listeners can also be set in scene data. Fields.h loads and
// copies those listeners.
#pragma once

#include <tuple>
#include <vector>

#include "platform/Event.h"
#include "platform/FieldValues.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace ink {

/// The listeners an event has in scene data: named operations on objects,
/// e.g. [{"target": "Canvas/Menu", "operation": "UIManager.StartGame"}].
class PersistentCalls {
public:
    /// One listener: an operation on an object.
    struct Call {
        Ref<GameObject> target;  ///< the object whose component answers
        OperationRef operation;  ///< "Type.Method"
    };
    std::vector<Call> calls;  ///< in the order the file lists them

protected:
    /// Calls each operation on the first component of its type on its target;
    /// operations that take a bool get `value`.
    void Invoke(bool value) const;
};

/// An Event whose scene-data listeners run first, then those subscribed in code.
template <class... Args>
class SceneEvent : public Event<Args...>, public PersistentCalls {
public:
    /// Runs the scene-data listeners, then Event::Fire; a single argument
    /// is handed to operations that take a bool.
    void Fire(Args... args) {
        if constexpr (sizeof...(Args) == 1)
            Invoke(static_cast<bool>(std::get<0>(std::forward_as_tuple(args...))));
        else
            Invoke(false);
        Event<Args...>::Fire(args...);
    }
};

}  // namespace ink
