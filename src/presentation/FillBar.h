// A bar that eases its fill image toward a target, once per frame.
#pragma once

#include "platform/Component.h"
#include "platform/Ui.h"

namespace ink {

class FillBar : public Component {
public:
    /// Fraction of the remaining gap closed each frame.
    float smoothness = 0.2f;
    Ref<UiFillImage> bar;

    /// Fill and target at once: the bar jumps.
    void SetAmount(float amount);
    /// The target only: the bar eases toward it.
    void UpdateFill(float val);
    float target() const { return targetAmount; }

    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnLateFrame() override;

private:
    float targetAmount = 1.0f;
};

}  // namespace ink
