// A spike: hurts the other side's fighter and breaks any drawn joint it hits.
#pragma once

#include "attachments/Attachment.h"

namespace ink {

class Spike : public Attachment {
public:
    int damage = 25;
    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnCollisionBegin(const Collision2D& collision) override;
};

}  // namespace ink
