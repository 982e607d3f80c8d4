// The real scene's interface at the screen shapes it meets, in each of its
// states (drawing, duel, result, paused): every control is large enough for a
// fingertip and apart from the others, everything keeps clear of a phone's
// notch and rounded corners, the pause button sits in a corner, and every
// text reads against whatever is behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "match/GameManager.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"
#include "presentation/PauseMenu.h"
#include "presentation/UIManager.h"
#include "support/MatchScene.h"

namespace ink::test {
namespace {

struct Shape {
    const char* what;
    glm::ivec2 pixels;
    float pointScale;  // pixels per CSS pixel
    Input::Insets insets;
};

// Phones as their browsers report them (CSS size times density), with the
// insets of a notch and a home bar, and windows on a desktop.
const Shape kShapes[] = {
    {"window 1280x720", {1280, 720}, 1.0f, {}},
    {"window 720x1280", {720, 1280}, 1.0f, {}},
    {"window 1024x768", {1024, 768}, 1.0f, {}},
    {"window 800x600", {800, 600}, 1.0f, {}},
    {"phone 844x390, notch left and right", {2532, 1170}, 3.0f, {141, 141, 0, 63}},
    {"phone 390x844, notch on top", {1170, 2532}, 3.0f, {0, 0, 141, 102}},
    {"phone 640x360", {1280, 720}, 2.0f, {}},
    {"phone 360x640", {720, 1280}, 2.0f, {}},
    {"phone 568x320", {1136, 640}, 2.0f, {}},
    {"phone 320x568", {640, 1136}, 2.0f, {}},
    {"phone 915x412 at 2.625", {2402, 1082}, 2.625f, {0, 0, 0, 0}},
};

struct Box {
    glm::vec2 low, high;
    bool Overlaps(const Box& o) const {
        return low.x < o.high.x && o.low.x < high.x && low.y < o.high.y && o.low.y < high.y;
    }
    bool Holds(glm::vec2 p) const {
        return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y;
    }
};

Box BoxOf(const UiElement& e) {
    const glm::vec2 half = e.screenSize() * 0.5f;
    return {e.screenCenter() - half, e.screenCenter() + half};
}

class TouchLayoutTest : public MatchScene {
protected:
    void SetUp() override {
        Load("scene.json", 3);
        Run(1);
    }
    void Use(const Shape& s) {
        Input& in = scene->input();
        in.SetScreenSize(s.pixels.x, s.pixels.y);
        in.SetPointScale(s.pointScale);
        in.SetSafeInsets(s.insets);
        Run(1);
    }
    PauseMenu& pause() { return *scene->FindObjectOfType<PauseMenu>(); }
    /// The interface's states, each entered on the same scene in turn.
    void ForEachState(const std::function<void(const char*)>& check) {
        UIManager::Instance().ShowStartButton();
        Run(1);
        check("drawing");
        pause().Pause();
        Run(1);
        check("paused while drawing");
        pause().Resume();
        UIManager::Instance().StartGame();
        Run(1);
        check("duel");
        GameManager::Instance().GameOver(true);
        Run(1);
        check("result");
        pause().Pause();
        Run(1);
        check("paused after the match");
    }
    /// What is on screen, in the order it is drawn.
    std::vector<UiElement*> Shown() {
        std::vector<UiElement*> all = scene->FindObjectsOfType<UiElement>();
        std::stable_sort(all.begin(), all.end(),
                         [](UiElement* a, UiElement* b) { return UiDrawnUnder(*a, *b); });
        return all;
    }
    /// What the player can press now: under the pause panel nothing else is.
    std::vector<UiElement*> Pressable() {
        std::vector<UiElement*> found;
        for (UiElement* e : Shown())
            if (e->pressable() && (!scene->paused() || e->order >= 20))
                found.push_back(e);
        return found;
    }
};

TEST_F(TouchLayoutTest, ControlsAreFingertipSizedApartAndClearOfTheInsets) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.what);
        SetUp();
        Use(shape);
        const Input& in = scene->input();
        const Box safe{in.safeMin(), in.safeMin() + in.safeSize()};
        ForEachState([&](const char* state) {
            SCOPED_TRACE(state);
            for (UiElement* e : Shown()) {
                const std::string name = e->gameObject().name();
                const Box b = BoxOf(*e);
                // The pause panel's shade covers the screen on purpose; the
                // health bars ride over their fighters.
                if (name == "Shade" || name.find("Health") != std::string::npos)
                    continue;
                EXPECT_TRUE(safe.Holds(b.low + 0.5f) && safe.Holds(b.high - 0.5f))
                    << name << " reaches into the insets or off the screen: " << b.low.x << ","
                    << b.low.y << " to " << b.high.x << "," << b.high.y;
            }
            const std::vector<UiElement*> controls = Pressable();
            ASSERT_FALSE(controls.empty());
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const Box b = BoxOf(*controls[i]);
                const std::string name = controls[i]->gameObject().name();
                const float least = Input::kTouchTargetPoints * shape.pointScale;
                EXPECT_GE(b.high.x - b.low.x, least - 0.01f) << name << " is too narrow";
                EXPECT_GE(b.high.y - b.low.y, least - 0.01f) << name << " is too low";
                for (std::size_t j = 0; j < i; ++j)
                    EXPECT_FALSE(b.Overlaps(BoxOf(*controls[j])))
                        << name << " overlaps " << controls[j]->gameObject().name();
            }
        });
    }
}

TEST_F(TouchLayoutTest, ThePauseButtonSitsInTheTopRightCornerUntilThePanelIsUp) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.what);
        SetUp();
        Use(shape);
        GameObject& button = *scene->Find("Canvas/PauseButton");
        const Input& in = scene->input();
        const glm::vec2 corner = in.safeMin() + in.safeSize();
        const Box b = BoxOf(*button.GetComponent<UiButton>());
        const float target = in.touchTarget();
        EXPECT_LT(corner.x - b.high.x, target) << "near the right edge";
        EXPECT_LT(corner.y - b.high.y, target) << "near the top edge";
        EXPECT_LE(b.high.x, corner.x);
        EXPECT_LE(b.high.y, corner.y);

        std::string error;
        ASSERT_TRUE(ClickButton(*scene, "Canvas/PauseButton", &error)) << error;
        EXPECT_TRUE(scene->paused());
        Run(1);
        EXPECT_FALSE(button.activeInHierarchy()) << "the panel has RESUME";
        ASSERT_TRUE(ClickButton(*scene, "Canvas/Pause/Resume", &error)) << error;
        EXPECT_TRUE(button.activeInHierarchy());
    }
}

// Relative luminance and contrast ratio as the web's accessibility
// guidelines define them.
float Luminance(Color c) {
    auto lin = [](float v) {
        return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

float Contrast(Color a, Color b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color Over(Color top, Color under) {
    const float a = std::clamp(top.a, 0.0f, 1.0f);
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a),
            top.b * a + under.b * (1 - a), 1.0f};
}

/// What a drawn element puts behind a text, where it paints a flat colour.
std::optional<Color> FillOf(const UiElement& e) {
    if (dynamic_cast<const UiPanel*>(&e) || dynamic_cast<const UiButton*>(&e))
        return e.color;
    return std::nullopt;
}

// The world behind the interface can be any colour: a text must read over
// white sky and black ink alike.
TEST_F(TouchLayoutTest, EveryTextReadsAgainstWhateverIsBehindIt) {
    for (const Shape& shape : {kShapes[0], kShapes[5]}) {
        SCOPED_TRACE(shape.what);
        SetUp();
        Use(shape);
        ForEachState([&](const char* state) {
            SCOPED_TRACE(state);
            const std::vector<UiElement*> shown = Shown();
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const auto* text = dynamic_cast<const UiText*>(shown[i]);
                if (!text || text->text.empty())
                    continue;
                for (const Color world : {Color{1, 1, 1, 1}, Color{0, 0, 0, 1}}) {
                    Color behind = world;
                    for (std::size_t j = 0; j < i; ++j)
                        if (const auto fill = FillOf(*shown[j]);
                            fill && BoxOf(*shown[j]).Holds(text->screenCenter()))
                            behind = Over(*fill, behind);
                    behind = Over(text->backColor, behind);
                    EXPECT_GE(Contrast(Over(text->color, behind), behind), 4.5f)
                        << text->gameObject().name() << " \"" << text->text << "\" over "
                        << (world.r > 0 ? "white" : "black");
                }
            }
        });
    }
}

}  // namespace
}  // namespace ink::test
