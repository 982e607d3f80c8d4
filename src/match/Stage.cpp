/*
 * Exposes the stage's half-width to scene data and checks it against the range 1 to 10000.
 */
#include "match/Stage.h"

#include "platform/Fields.h"

namespace ink {

void Stage::DescribeFields(FieldTable<Component>& t) {
    t.Add("stageBorders", &Stage::stageBorders);
    t.Check<Stage>([](const Stage& s, LoadContext& ctx) {
        CheckRange(ctx, "stageBorders", s.stageBorders, 1.0f, 1e4f);
    });
}

}  // namespace ink
