// The player's fighter, steered by horizontal drags as a one-axis joystick.
#pragma once

#include "fighters/PlayerBase.h"

namespace ink {

class PlayerController : public PlayerBase {
public:
    /// Drag width for a full deflection, as a fraction of the screen width.
    float joystickRadius = 0.4f;

    static PlayerController& Instance();
    /// Shows the cross-guard's check mark (with a haptic) unless it shows already.
    void ShowCrossguardCheckmark();

    float joystickWidthPixels() const { return joystickWidth; }
    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnGameStart() override;
    void OnGameFinish(bool win) override;

private:
    float startMousePos = 0.0f;
    float joystickWidth = 0.0f;
};

}  // namespace ink
