// What the simulator measures of how a duel plays, frame by frame, beside its
// result: how long the enemy stood still past its stage borders, and whether
// a living fighter's head rose off the ground it stands on.
#pragma once

namespace ink {

class Scene;
class PlayerBase;

class DuelFeel {
public:
    /// A head higher than this above its standing height (units) ...
    static constexpr float kRiseLimit = 3.0f;
    /// ... for longer than this (game seconds) is a fighter off the ground.
    static constexpr double kRiseSeconds = 0.5;

    /// Takes both fighters' standing heights; call once the duel has begun.
    explicit DuelFeel(Scene& scene);
    /// Measures one frame of `frameTime` game seconds of a running duel.
    void AfterFrame(float frameTime);

    /// Game seconds the enemy stood (`dir` 0) past its stage borders.
    double enemyIdleSeconds() const { return idle_; }
    /// The most either fighter's head rose above its standing height.
    float highestRise() const { return highest_; }
    /// Whether a head stayed above kRiseLimit for longer than kRiseSeconds.
    bool rose() const { return rose_; }

private:
    struct Head {
        float standing = 0.0f;
        double above = 0.0;  // game seconds in a row above the limit
    };
    void Watch(const PlayerBase& fighter, Head& head, float frameTime);

    Scene& scene_;
    Head player_, enemy_;
    double idle_ = 0.0;
    float highest_ = 0.0f;
    bool rose_ = false;
};

}  // namespace ink
