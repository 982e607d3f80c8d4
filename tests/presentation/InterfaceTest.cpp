// The menus, result panel, bars, labels and the player's name field.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/DrawManager.h"
#include "fighters/EnemyController.h"
#include "match/GameManager.h"
#include "platform/Ui.h"
#include "presentation/UIManager.h"
#include "presentation/UiWorldObjectAligner.h"
#include "support/MatchScene.h"
#include "support/Stroke.h"

namespace ink::test {
namespace {

// Unlike the camera fixture, this one leaves Load to the tests, because several write settings or
// choose a scene first.
class InterfaceTest : public MatchScene {
protected:
    UIManager& ui() { return UIManager::Instance(); }
    UiText& Label(const char* path) { return *scene->Find(path)->GetComponent<UiText>(); }
};

TEST_F(InterfaceTest, StartAndResultFlow) {
    Load();
    Run(1);
    EXPECT_TRUE(ui().menuPanel->activeSelf());
    EXPECT_FALSE(ui().startButton->activeSelf());
    std::string error;
    EXPECT_FALSE(ClickButton(*scene, "Canvas/Menu/StartButton", &error))
        << "hidden until drawing ends";
    // Called directly in place of drawing a stroke, after which the button can be clicked.
    ui().ShowStartButton();
    ASSERT_TRUE(ClickButton(*scene, "Canvas/Menu/StartButton", &error)) << error;
    EXPECT_FALSE(ui().menuPanel->activeSelf());
    EXPECT_TRUE(ui().playPanel->activeSelf());
    // The hint is hidden through its parent, the menu panel, so activeInHierarchy is the state to
    // ask for.
    EXPECT_FALSE(scene->Find("Canvas/Menu/Hint")->activeInHierarchy());

    struct Result {
        bool win;
        const char* message;
        const char* caption;
    };
    // Two game overs in one match leave the texts of the later one.
    for (const Result& r :
         {Result{true, "YOU WIN!!!", "CONTINUE"}, Result{false, "YOU LOSE!!!", "TRY AGAIN"}}) {
        GameManager::Instance().GameOver(r.win);
        EXPECT_TRUE(ui().gameOverPanel->activeSelf());
        EXPECT_EQ(ui().gameOverMessage->text, r.message);
        EXPECT_EQ(ui().gameOverButtonText->text, r.caption);
    }
    ASSERT_TRUE(ClickButton(*scene, "Canvas/GameOver/Button", &error)) << error;
    scene->Frame(kFrame);
    // The first load was the test's own, the second comes from the button, and the count is read
    // after a frame has run.
    EXPECT_EQ(scene->loadCount(), 2) << "the result button reloads";
}

TEST_F(InterfaceTest, RedrawTakesTheStrokeAwayAndGivesTheInkBackAgainstTheSameOpponent) {
    // After a win the next load draws a new opponent; a redraw must keep it.
    data.Write("settings.json", R"({"Level": 1, "Win": 1})");
    Load("scene.json");
    Run(2);
    // A copy, because the label it comes from belongs to the scene that the redraw replaces.
    const std::string opponent = Label("Canvas/Menu/EnemyName").text;
    DrawStroke(*scene, {-4, 9, 0}, {0, 9, 0});  // in the air
    Run(30);
    // Both must hold before the redraw: with no joints drawn and no ink spent, the zero and the
    // full bar checked afterwards would prove nothing.
    ASSERT_GT(DrawManager::Instance().spawned(), 5);
    ASSERT_LT(ui().inkCounter->bar->fill(), 0.95f);
    std::string error;
    ASSERT_TRUE(ClickButton(*scene, "Canvas/Menu/StartButton/Redraw", &error))
        << "shown with START once the stroke ends: " << error;
    Run(2);
    EXPECT_EQ(scene->loadCount(), 2);
    EXPECT_EQ(DrawManager::Instance().spawned(), 0);
    EXPECT_FLOAT_EQ(ui().inkCounter->bar->fill(), 1.0f);
    EXPECT_TRUE(ui().menuPanel->activeSelf()) << "drawing again";
    EXPECT_FALSE(ui().startButton->activeSelf());
    EXPECT_EQ(Label("Canvas/Menu/EnemyName").text, opponent);
    // The stored level counts from 0 and the label from 1, so the stored 1 reads as LEVEL 2, and
    // the redraw leaves it there.
    EXPECT_EQ(Label("Canvas/Menu/LevelLabel").text, "LEVEL 2");
}

TEST_F(InterfaceTest, LabelsShowTheLevelFromOneAndTheOpponent) {
    data.Write("settings.json", R"({"EnemyName": "Captain Ink"})");
    Load();
    Run(1);
    EXPECT_EQ(Label("Canvas/Menu/LevelLabel").text, "LEVEL 1");
    EXPECT_EQ(Label("Canvas/Menu/EnemyName").text, "Captain Ink");
    // A win in the running scene must not change the label, which is written at load.
    GameManager::Instance().GameOver(true);
    Run(1);
    EXPECT_EQ(Label("Canvas/Menu/LevelLabel").text, "LEVEL 1") << "written once per load";
}

TEST_F(InterfaceTest, FillBarEasesOncePerFrameAndTheImageClamps) {
    Load();
    Run(1);
    FillBar& bar = *ui().inkCounter;
    struct Case {
        float smoothness, start, target, afterOneFrame;
    };
    // One frame moves the fill by smoothness * (target - fill), with the factor held to 0 to 1:
    // from 1 toward 0.5 at 0.2 gives 1 - 0.2 * 0.5 = 0.9. The image clamps the result, so 0.5
    // toward -0.4 at factor 1 ends at 0.
    const Case cases[] = {
        {0.2f, 1.0f, 0.5f, 0.9f},    // the gap shrinks to 0.8 of itself
        {1.0f, 1.0f, 0.25f, 0.25f},  // reaches the target in one frame
        {3.0f, 0.0f, 0.6f, 0.6f},    // factors above 1 count as 1
        {0.0f, 0.7f, 0.1f, 0.7f},    // 0 freezes it
        {-1.0f, 0.7f, 0.1f, 0.7f},
        {1.0f, 0.5f, -0.4f, 0.0f},  // an overkill target shows an empty bar
        {0.5f, 0.0f, -0.4f, 0.0f},  // and every frame starts again from 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smoothness);
        bar.smoothness = c.smoothness;
        // Sets the fill at once, so no case depends on the one before. UpdateFill only stores the
        // target, and the frame after it does the moving.
        bar.SetAmount(c.start);
        EXPECT_FLOAT_EQ(bar.bar->fill(), c.start) << "SetAmount jumps";
        bar.UpdateFill(c.target);
        EXPECT_FLOAT_EQ(bar.target(), c.target) << "the target is kept unclamped";
        Run(1);
        EXPECT_NEAR(bar.bar->fill(), c.afterOneFrame, 1e-6f);
    }
    bar.SetAmount(1.7f);
    EXPECT_FLOAT_EQ(bar.bar->fill(), 1.0f);
}

TEST_F(InterfaceTest, NameFieldStoresEveryEditAndDefaultsOnlyWhenNeverStored) {
    Load();
    auto& field = *scene->Find("Canvas/Menu/NameField")->GetComponent<UiTextField>();
    EXPECT_EQ(field.text, "Player");
    EXPECT_FALSE(store->HasKey("PlayerName")) << "loading the default stores nothing";
    EXPECT_EQ(Label("Canvas/Play/PlayerName").text, "Player");
    // No frame runs between the edit and the checks, so the store and the label must be updated by
    // SetText itself.
    for (const char* edit : {"B", "Bo", "Bob"}) {
        field.SetText(edit);
        EXPECT_EQ(store->GetString("PlayerName", "?"), edit);
        EXPECT_EQ(Label("Canvas/Play/PlayerName").text, edit);
    }
    // An empty name is a stored value and not a missing one: after the next Load the field must
    // not fall back to "Player".
    field.SetText("");
    EXPECT_EQ(store->GetString("PlayerName", "?"), "");
    Load();
    EXPECT_EQ(scene->Find("Canvas/Menu/NameField")->GetComponent<UiTextField>()->text, "")
        << "an empty stored name stays empty";
}

TEST_F(InterfaceTest, NameFieldKeysEditAroundTheCaretAndTypingReplacesTheSelection) {
    using K = TextEdit::Kind;
    using M = CaretMotion;
    // Builders for the key events, to keep the table below readable. With shift set, a move
    // extends the selection instead of dropping it.
    auto type = [](std::string s) { return TextEdit{.kind = K::Insert, .typed = std::move(s)}; };
    auto move = [](M m, bool shift = false) {
        return TextEdit{.kind = K::Move, .motion = m, .extend = shift};
    };
    const TextEdit back{.kind = K::Backspace}, del{.kind = K::Delete}, all{.kind = K::SelectAll};
    struct Case {
        const char* what;
        std::vector<TextEdit> keys;  // after a press on the field, which selects it all
        std::string text;
    };
    // The limit counts bytes: 17 letters fit, while 16 letters and a character of two bytes would
    // make 18, so that character is dropped whole. In the Shift+Left case the caret goes to the
    // end, the selection grows back over "er", and Backspace leaves "Play".
    const Case cases[] = {
        {"the first key replaces the name", {type("B"), type("o")}, "Bo"},
        {"Left drops the selection at its start", {move(M::Left), type("A")}, "APlayer"},
        {"Right at its end", {move(M::Right), type("s")}, "Players"},
        {"Shift+Home from the end selects back",
         {move(M::End), move(M::Home, true), type("Z")},
         "Z"},
        {"Shift+Left twice, then Backspace",
         {move(M::End), move(M::Left, true), move(M::Left, true), back},
         "Play"},
        {"Delete at Home", {move(M::Home), del}, "layer"},
        {"Backspace at Home does nothing", {move(M::Home), back}, "Player"},
        {"Ctrl+A after moving, then typing", {move(M::Home), all, type("Kim")}, "Kim"},
        {"Backspace takes a whole character", {type("Zo\xc3\xab"), back}, "Zo"},
        {"typing past maxLength keeps the first characters",
         {type("abcdefghijklmnopqrstuvwxyz")},
         "abcdefghijklmnopq"},
        {"a character that does not fit whole is left out",
         {type("abcdefghijklmnop"), type("\xc3\xab")},
         "abcdefghijklmnop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the name stored by the case before, so each one starts from "Player".
        data.Write("settings.json", "{}");
        Load();
        auto& field = *scene->Find("Canvas/Menu/NameField")->GetComponent<UiTextField>();
        field.SelectAll();
        for (const TextEdit& key : c.keys)
            field.Edit(key);
        EXPECT_EQ(field.text, c.text);
        EXPECT_EQ(Label("Canvas/Play/PlayerName").text, c.text) << "every edit reaches the labels";
        // The fallback equals the default name, so the case in which no key changes the text
        // passes whether or not anything was stored.
        EXPECT_EQ(store->GetString("PlayerName", "Player"), c.text);
    }
}

TEST_F(InterfaceTest, AlignerFollowsItsTargetOnScreenAndStopsWhenItIsGone) {
    Load();
    Run(1);
    GameObject& bar = ui().playerHealth->gameObject();
    auto& aligner = *bar.GetComponent<UiWorldObjectAligner>();
    ui().playPanel->SetActive(true);
    GameObject& target = scene->CreateObject("target");
    target.SetPosition({0, 3, 0});  // straight ahead of the camera at (0, 3, -20)
    aligner.UpdateTarget(&target);
    Run(1);
    // A target straight ahead lands in the middle of the 1280x720 screen, at (640, 360). The z
    // value is the depth, from -20 to 0.
    EXPECT_NEAR(bar.position().x, 640.0f, 1e-3f);
    EXPECT_NEAR(bar.position().y, 360.0f, 1e-3f);
    EXPECT_NEAR(bar.position().z, 20.0f, 1e-4f) << "the distance in front of the camera";
    scene->Destroy(target);
    // These frames run with the target gone: the aligner has to notice that and leave the bar
    // alone.
    Run(2);
    EXPECT_NEAR(bar.position().x, 640.0f, 1e-3f) << "stays where it last was";
}

// Upright, the buttons a thumb needs sit low on the screen, under the stage
// and clear of a phone's gesture bar; landscape keeps its own places.
TEST_F(InterfaceTest, UprightScreensPutTheButtonsWithinTheThumbsReach) {
    Load("scene.json");
    Run(1);
    ui().ShowStartButton();
    const char* const thumbs[] = {"Canvas/Menu/StartButton", "Canvas/Menu/StartButton/Redraw",
                                  "Canvas/Menu/NameField"};
    struct Box {
        glm::vec2 low, high;
    };
    // Turns centre and size into two corners, in screen points that count from the bottom, so
    // low.y is the lower edge.
    auto boxOf = [&](const char* path) {
        const UiElement& e = *scene->Find(path)->GetComponent<UiElement>();
        return Box{e.screenCenter() - e.screenSize() * 0.5f,
                   e.screenCenter() + e.screenSize() * 0.5f};
    };
    for (const glm::ivec2 screen : {glm::ivec2(720, 1280), glm::ivec2(1080, 2340),
                                    glm::ivec2(1170, 2532), glm::ivec2(390, 844)}) {
        SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
        scene->input().SetScreenSize(screen.x, screen.y);
        Run(1);
        const glm::vec2 size(screen);
        // Holds the buttons already checked on this screen, so each new one is compared with those
        // before it and every pair is tested once. On 720x1280 the allowed band runs from 64 to
        // 448 pixels.
        std::vector<Box> boxes;
        for (const char* path : thumbs) {
            const Box b = boxOf(path);
            EXPECT_GE(b.low.x, 0.0f) << path;
            EXPECT_LE(b.high.x, size.x) << path;
            EXPECT_GE(b.low.y, 0.05f * size.y) << path << " above the gesture bar";
            EXPECT_LE(b.high.y, 0.35f * size.y) << path << " under the stage";
            for (const Box& other : boxes)
                EXPECT_TRUE(b.high.x < other.low.x || b.low.x > other.high.x ||
                            b.high.y < other.low.y || b.low.y > other.high.y)
                    << path << " overlaps a button before it";
            boxes.push_back(b);
        }
    }
    // Turning back to landscape after the upright screens must restore the places exactly, with
    // nothing left over from the upright layout.
    scene->input().SetScreenSize(1280, 720);
    Run(1);
    EXPECT_EQ(scene->Find("Canvas/Menu/StartButton")->position(), glm::vec3(640, 185, 0));
    EXPECT_EQ(scene->Find("Canvas/Menu/NameField")->position(), glm::vec3(640, 80, 0));
}

}  // namespace
}  // namespace ink::test
