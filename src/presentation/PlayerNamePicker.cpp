/*
 * Keeps the stored player name, the text field and a list of labels in agreement. On creation the
 * stored name, or "Player" when there is none, fills the field and the labels. After that, each
 * change event goes to the settings and then to the labels.
 */
#include "presentation/PlayerNamePicker.h"

#include "match/ProgressKeys.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Settings.h"

namespace ink {

void PlayerNamePicker::DescribeFields(FieldTable<Component>& t) {
    t.Add("assignNameTo", &PlayerNamePicker::assignNameTo);
    t.Check<PlayerNamePicker>([](const PlayerNamePicker& p, LoadContext& ctx) {
        if (!p.gameObject().GetComponent<UiTextField>())
            ctx.Fail("needs a UiTextField on its object");
    });
}

void PlayerNamePicker::OnCreate() {
    f = gameObject().GetComponent<UiTextField>();
    if (!f)
        return;
    // Loaded before subscribing, so loading does not store the name again.
    f->SetText(scene().settings().GetString(keys::kPlayerName, "Player"));
    f->onValueChanged.Subscribe(*this, [this](const std::string& val) { OnNameChange(val); });
    // The change handler was not subscribed when the text was set, so the labels are filled here.
    Assign(f->text);
}

void PlayerNamePicker::OnNameChange(const std::string& val) {
    scene().settings().SetString(keys::kPlayerName, val);
    Assign(val);
}

void PlayerNamePicker::Assign(const std::string& text) {
    for (const Ref<UiText>& label : assignNameTo)
        if (label)
            label->text = text;
}

}  // namespace ink
