/*
 * Ties the three template references to the field names that level files use.
 */
#include "match/LevelConfig.h"

#include "platform/Fields.h"

namespace ink {

void LevelConfig::DescribeFields(FieldTable<DataAsset>& t) {
    t.Add("playerSword", &LevelConfig::playerSword)
        .Add("enemySword", &LevelConfig::enemySword)
        .Add("ground", &LevelConfig::ground);
}

}  // namespace ink
