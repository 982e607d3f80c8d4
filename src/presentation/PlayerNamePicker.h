// The player's name field.
#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ui.h"

namespace ink {

/// Loads the stored player name into its text field and stores every edit.
class PlayerNamePicker : public Component {
public:
    std::vector<Ref<UiText>> assignNameTo;
    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnCreate() override;

private:
    void OnNameChange(const std::string& val);
    void Assign(const std::string& text);
    Ref<UiTextField> f;
};

}  // namespace ink
