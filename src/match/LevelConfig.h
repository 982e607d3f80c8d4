// One level's configuration: the templates of both swords and of the ground.
#pragma once

#include "platform/FieldValues.h"
#include "platform/GameObject.h"

namespace ink {

/// A data asset (assets/levels/*.json). Missing templates are allowed.
class LevelConfig : public DataAsset {
public:
    Ref<GameObject> playerSword;
    Ref<GameObject> enemySword;
    Ref<GameObject> ground;

    static void DescribeFields(FieldTable<DataAsset>& t);
};

}  // namespace ink
