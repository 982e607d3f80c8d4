/*
 * Plays a haptic effect unless the switch is off, no scene is active or the request comes too
 * early.
 */
#include "match/VibrationManager.h"

#include "platform/Scene.h"
#include "platform/Settings.h"

namespace ink {

float VibrationManager::interval = -1.0f;  // not set until the first request
float VibrationManager::lastTime = 0.0f;

void VibrationManager::Vibrate(HapticType type, bool ignoreTimer) {
    if (interval < 0.0f)
        interval = 0.06f;
    Scene* scene = Scene::Active();
    if (!scene || !scene->settings().GetSwitch(kVibrationSetting, true))
        return;
    const float now = scene->clock().time();
    // After an effect at 2.00 s, a paced request at 2.05 is dropped and one at 2.07 plays. An
    // unpaced one skips this test but still moves lastTime.
    if (now < lastTime + interval && !ignoreTimer)
        return;
    scene->haptics().Play(type, false, true, nullptr, -1);
    lastTime = scene->clock().time();
}

void VibrationManager::Reset() {
    interval = -1.0f;
    lastTime = 0.0f;
}

}  // namespace ink
