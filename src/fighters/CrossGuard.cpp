/*
 * Binds the cross-guard's two references to their field names in scene data and adds a load check
 * that reports a failure when either is empty.
 */
#include "fighters/CrossGuard.h"

#include "platform/Fields.h"

namespace ink {

void CrossGuard::DescribeFields(FieldTable<Component>& t) {
    t.Add("checkMark", &CrossGuard::checkMark).Add("joint", &CrossGuard::joint);
    t.Check<CrossGuard>([](const CrossGuard& c, LoadContext& ctx) {
        if (!c.checkMark)
            ctx.Fail("field \"checkMark\": a cross-guard needs its check mark");
        if (!c.joint)
            ctx.Fail("field \"joint\": a cross-guard needs the joint that holds the sword");
    });
}

}  // namespace ink
