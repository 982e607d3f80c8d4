// Events whose listeners can also be set in scene data.
#pragma once

#include <tuple>
#include <vector>

#include "platform/Event.h"
#include "platform/Fields.h"

namespace ink {

/// The listeners an event has in scene data: named operations on objects,
/// e.g. [{"target": "Canvas/Menu", "operation": "UIManager.StartGame"}].
class PersistentCalls {
public:
    struct Call {
        Ref<GameObject> target;
        OperationRef operation;
    };
    std::vector<Call> calls;

protected:
    /// Calls each operation on the first component of its type on its target;
    /// operations that take a bool get `value`.
    void Invoke(bool value) const;
};

/// An Event whose scene-data listeners run first, then those subscribed in code.
template <class... Args>
class SceneEvent : public Event<Args...>, public PersistentCalls {
public:
    void Fire(Args... args) {
        if constexpr (sizeof...(Args) == 1)
            Invoke(static_cast<bool>(std::get<0>(std::forward_as_tuple(args...))));
        else
            Invoke(false);
        Event<Args...>::Fire(args...);
    }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_base_of_v<PersistentCalls, E>>> {
    static void Load(E& out, const Json& j, LoadContext& ctx) {
        if (!j.is_array())
            ctx.Fail("expected a list of {\"target\", \"operation\"} listeners");
        out.calls.assign(j.size(), {});
        for (std::size_t i = 0; i < j.size(); ++i) {
            const Json& c = j[i];
            if (!c.is_object() || !c.contains("target") || !c.contains("operation") ||
                c.size() != 2)
                ctx.Fail("a listener is {\"target\": object path, \"operation\": \"Type.Method\"}");
            FieldTraits<Ref<GameObject>>::Load(out.calls[i].target, c["target"], ctx);
            FieldTraits<OperationRef>::Load(out.calls[i].operation, c["operation"], ctx);
        }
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

}  // namespace ink
