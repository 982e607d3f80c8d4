// Level pieces that drawn joints weld to and carry into the fight.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Physics2D.h"

namespace ink {

class DrawnJoint;

/// Works while at least one drawn joint is welded to it and the match is on.
class Attachment : public Component {
public:
    Ref<GameObject> checkMarker;
    bool isPlayers = true;
    /// One entry per weld.
    std::vector<Ref<DrawnJoint>> connections;

    /// Match start: unparented, dynamic, marker hidden.
    virtual void StartGame();
    void AddConnection(DrawnJoint* j);
    /// Drops one weld; the last one sends the attachment back to layer 0.
    void RemoveConnection(DrawnJoint* j);
    void ClearConnections() { connections.clear(); }
    bool working() const { return active; }

    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnStart() override;
    virtual void OnGameOver(bool win);

    Ref<Rigidbody2D> rBody;
    bool active = true;
};

}  // namespace ink
