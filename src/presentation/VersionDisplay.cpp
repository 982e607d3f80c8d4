/*
 * Looks once, at start, for a UiText on the component's own object and changes nothing when there
 * is none.
 */
#include "presentation/VersionDisplay.h"

#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/GameVersion.h"
#include "platform/Ui.h"

namespace ink {

void VersionDisplay::DescribeFields(FieldTable<Component>&) {}

void VersionDisplay::OnStart() {
    if (auto* label = gameObject().GetComponent<UiText>())
        label->text = std::string("v") + GameVersion();
}

}  // namespace ink
