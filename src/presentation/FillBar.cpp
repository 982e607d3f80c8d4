/*
 * Both setters write the target, and the late-frame step then moves the image part of the way
 * toward it.
 */
#include "presentation/FillBar.h"

#include <algorithm>

#include "platform/Fields.h"
#include "platform/GameObject.h"

namespace ink {

void FillBar::DescribeFields(FieldTable<Component>& t) {
    t.Add("smoothness", &FillBar::smoothness).Add("bar", &FillBar::bar);
    t.Check<FillBar>([](const FillBar& f, LoadContext& ctx) {
        if (!f.bar)
            ctx.Fail("field \"bar\": the fill image the bar moves is needed");
    });
}

void FillBar::SetAmount(float amount) {
    bar->SetFill(amount);
    targetAmount = amount;
}

void FillBar::UpdateFill(float val) {
    targetAmount = val;
}

void FillBar::OnLateFrame() {
    // The image's clamped value is where the next step starts.
    const float current = bar->fill();
    // From 1.0 toward 0.5 at smoothness 0.2 the fill goes to 0.9, then 0.82. The clamp keeps a
    // step from passing the target.
    bar->SetFill(current + (targetAmount - current) * std::clamp(smoothness, 0.0f, 1.0f));
}

}  // namespace ink
