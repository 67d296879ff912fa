/*
 * Builds the game scene in code: camera, sounds, managers, the in-level and map canvases, then the
 * panels over them. The builders run in a fixed order and share one Parts, where each leaves
 * pointers that later ones use without a null check. Widgets are tied to the game by storing them
 * in manager fields, while buttons name a target object and a handler by string, so renaming an
 * object or handler must be done on both sides. Later panels find their hosts through the managers
 * or by object name.
 */
#include "scenes/level_game.hpp"

#include <string>

#include "engine/animation.hpp"
#include "engine/audio.hpp"
#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_renderer.hpp"
#include "game/flow/change_color_camera.hpp"
#include "game/flow/character_manager.hpp"
#include "game/flow/demo.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/leader_board.hpp"
#include "game/flow/level_loader.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/menu_scripts.hpp"
#include "game/flow/music.hpp"
#include "game/flow/replay_watch.hpp"
#include "game/flow/rotation_camera.hpp"
#include "game/flow/snail_marker.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/parts/assist.hpp"
#include "game/parts/feedback.hpp"
#include "game/parts/follow_camera.hpp"
#include "game/parts/page_dots.hpp"
#include "game/parts/run_card.hpp"
#include "game/parts/score_manager.hpp"
#include "game/parts/scroll_snap_rect.hpp"
#include "game/parts/sound.hpp"
#include "game/rules/names.hpp"
#include "scenes/character_panel.hpp"
#include "scenes/erase_panel.hpp"
#include "scenes/pause_card.hpp"
#include "scenes/service_components.hpp"
#include "scenes/share_button.hpp"
#include "scenes/side_panels.hpp"
#include "scenes/ui_build.hpp"

namespace engine {

namespace {

using namespace palette;

// With twelve buttons on each page this makes 144 level buttons. The row of page dots is also
// sized for twelve pages.
constexpr int kPages = 12;
// Behind the main menu and the options.
constexpr Color kMenuBackdrop{0.12f, 0.14f, 0.24f, 1};
// Three columns by four rows; a fifth row would start at y 1200, just outside the 1200-high page.
constexpr int kButtonsPerPage = 12;

/// Everything the builders below hand to each other.
struct Parts {
    // The engine and the UI builder are set at construction. The pointers below stay null until
    // the builder that makes their object has run, and they serve only while the scene is being
    // built.
    Engine& engine;
    UiBuild ui;
    SceneObject* camera = nullptr;
    SceneObject* sound = nullptr;
    SceneObject* managers = nullptr;
    LevelManager* levels = nullptr;
    GameManager* game = nullptr;
    UIManager* screens = nullptr;
    ScoreManager* score = nullptr;
    SoundManager* soundManager = nullptr;
    Feedback* feedback = nullptr;
    Assist* assist = nullptr;
    MenuScripts* menu = nullptr;
    ScrollSnapRect* pager = nullptr;
    // Found by name once the services are built, and used as the target of the main menu's
    // Leaderboard button.
    SceneObject* leaderBoard = nullptr;
};

// Runs first: the in-level canvas later takes the colour component from this object. The backdrops
// are children of the camera, so their positions are offsets from it.
void buildCamera(Parts& p) {
    Scene& scene = p.engine.scene();
    SceneObject& object = scene.create("Main Camera");
    object.setTag("MainCamera");
    object.transform().setPosition({0, 0, -10});
    Camera& camera = object.addComponent<Camera>();
    camera.setMain(true);
    camera.setSize(4.32f);
    auto& follow = object.addComponent<FollowCamera>();
    follow.smoothing = 14;
    auto& rotation = object.addComponent<RotationCamera>();
    rotation.mainCamera = &camera;
    auto& animator = object.addComponent<Animator>();
    animator.setController("Animations/Camera");
    rotation._animCam = &animator;
    auto& colors = object.addComponent<ChangeColorCamera>();
    // Ten colours, and the starting background below reads index 9, so the list must not get
    // shorter.
    colors.color = {
        {0.18f, 0.62f, 0.42f, 1}, {0.93f, 0.55f, 0.20f, 1}, {0.72f, 0.33f, 0.16f, 1},
        {0.93f, 0.60f, 0.70f, 1}, {0.45f, 0.28f, 0.68f, 1}, {0.45f, 0.70f, 0.88f, 1},
        {0.16f, 0.36f, 0.72f, 1}, {0.90f, 0.40f, 0.60f, 1}, {0.55f, 0.50f, 0.35f, 1},
        {0.16f, 0.20f, 0.30f, 1},
    };
    camera.setBackground(colors.color[9]);
    colors.Zoom2 = 3.0f;
    colors.duration = 1;
    // Stores Polygon0 to Polygon6 in number order, so the list index equals the number in the
    // sprite's name.
    for (int k = 0; k < 7; ++k)
        colors.daGiac.push_back(sprites(p.engine).find("Polygon" + std::to_string(k)));

    // The normal backdrop: a few large polygons drifting behind the level, following the view.
    SceneObject& normal = scene.create("Background", &object);
    // Offsets from the camera: with the camera at z -10, a local z of 5 puts a polygon at world z
    // -5. Entry i pairs with entry i of the sizes, and the loop bound of 4 must match both arrays.
    const Vec3 spots[] = {{-1.6f, 2.8f, 5}, {1.8f, 0.6f, 5}, {-1.2f, -2.4f, 5}, {1.5f, -3.6f, 5}};
    const float sizes[] = {2.4f, 1.6f, 2.0f, 1.2f};
    for (int i = 0; i < 4; ++i) {
        SceneObject& polygon = scene.create("Polygon" + std::to_string(i), &normal);
        polygon.transform().setLocalPosition(spots[i]);
        polygon.transform().setLocalScale({sizes[i], sizes[i], 1});
        auto& renderer = polygon.addComponent<SpriteRenderer>();
        renderer.setSprite("Polygon" + std::to_string(i));
        renderer.setColor({1, 1, 1, 0.22f});
        // Far below the snail marker's 6 and the ghost's 9, so the backdrop stays behind them.
        renderer.setOrder(-100);
    }
    // The snail backdrop, shown while the snail plays.
    SceneObject& snail = scene.create("BackgroundSnail", &object);
    snail.transform().setLocalPosition({0, 0, 6});
    snail.transform().setLocalScale({6, 10, 1});
    auto& snailRenderer = snail.addComponent<SpriteRenderer>();
    snailRenderer.setSprite("BackgroundSnail");
    snailRenderer.setOrder(-101);
    // The two backdrops start in opposite states, the normal one showing and this one hidden.
    snail.setActive(false);
    // Order matters to whoever indexes this list: slot 0 is the normal backdrop, slot 1 the snail
    // one.
    colors.BG = {&normal, &snail};
    p.camera = &object;

    // The map zoom enlarges the latest death marker (handed over when it is placed) and this one: where a
    // snail run would start.
    SceneObject& snailMarker = scene.create("SnailMarker");
    auto& snailSprite = snailMarker.addComponent<SpriteRenderer>();
    snailSprite.setSprite("Snail");
    snailSprite.setOrder(6);
    snailMarker.addComponent<SnailMarker>();
    colors.scaleSnail = &snailMarker;
}

// Runs before the two canvases are built, because the shared UI builder gets its click sound here
// and the map's sound buttons need the manager.
void buildSound(Parts& p) {
    SceneObject& object = p.engine.scene().create("SoundManager");
    object.addComponent<AudioSource>();
    auto& manager = object.addComponent<SoundManager>();
    // The engine:: prefix is needed: the new variable has the function's name and already hides it
    // inside its own initialiser.
    AudioSystem& audio = engine::audio(p.engine);
    manager.touchClick = audio.clip("TouchClick");
    manager.jumpBirdRed1 = audio.clip("JumpBirdRed1");
    manager.jumpBirdRed2 = audio.clip("JumpBirdRed2");
    manager.jumpBirdRed3 = audio.clip("JumpBirdRed3");
    manager._diamonSound = audio.clip("Diamond");
    manager._buttonClick = audio.clip("ButtonClick");
    manager._birdRedDead = audio.clip("BirdRedDead");
    manager.GameOverShowClip = audio.clip("GameOverShow");
    manager._levelUp = audio.clip("LevelUp");
    manager._zoomMAp = audio.clip("ZoomMap");
    manager.helpDialog = audio.clip("HelpDialog");
    // Snail0 to Snail3 take indices 0 to 3, and the "SnailGot" clip pushed next takes index 4, so
    // the order of these two lines fixes where it is found.
    for (int i = 0; i < 4; ++i) manager.Snail.push_back(audio.clip("Snail" + std::to_string(i)));
    manager.Snail.push_back(audio.clip("SnailGot"));
    p.sound = &object;
    p.soundManager = &manager;
    // The music plays on a voice of its own, so the effects never cut it, and under them.
    SceneObject& musicObject = p.engine.scene().create("Music");
    musicObject.addComponent<AudioSource>();
    auto& music = musicObject.addComponent<MusicPlayer>();
    music.volume = 0.3f;
    // Sized for each scheme first, with null clips, so the loop can write by scheme number.
    // Schemes outside the painted list keep null, and a painted scheme number must be below
    // kSchemes.
    music.loops.assign(MusicPlayer::kSchemes, nullptr);
    for (const int scheme : MusicPlayer::kPaintedSchemes)
        music.loops[scheme] = audio.clip("Music" + std::to_string(scheme));
    // Buttons click through a dialog-sound helper, so every button of the scene sounds the same.
    SceneObject& clicks = p.engine.scene().create("ButtonSounds");
    clicks.addComponent<SoundDialogBox>();
    // This reaches only the builder held in Parts. The character and erase panels make their own
    // UI builder and find this object by the name "ButtonSounds", so the name must stay.
    p.ui.setClickSound(&clicks);
}

// Gives each manager an object of its own under one parent, since buttons are bound to an object
// and a handler name. Runs before the canvases, which store widgets in these managers as they are
// built.
void buildManagers(Parts& p) {
    Scene& scene = p.engine.scene();
    SceneObject& managers = scene.create("Managers");
    p.managers = &managers;
    p.levels = &scene.create("LevelManager", &managers).addComponent<LevelManager>();
    scene.create("LevelLoader", &managers).addComponent<LevelLoader>();
    p.game = &scene.create("GameManager", &managers).addComponent<GameManager>();
    // The death marker's template is loaded once here and kept by the game manager.
    p.game->xDead = p.engine.resources().loadTemplate("Prefabs/XDead");
    p.score = &scene.create("ScoreManager", &managers).addComponent<ScoreManager>();
    p.assist = &scene.create("Assist", &managers).addComponent<Assist>();
    p.screens = &scene.create("UIManager", &managers).addComponent<UIManager>();
    // Just longer than the card takes to close (0.3 s, the panel animation's "Hide").
    p.screens->timerDeactiveGameOver = 0.35f;
    // Not kept in Parts; buildLevelGame fetches it later through its parent by this very name.
    scene.create("CharacterManager", &managers).addComponent<CharacterManager>();
    // Must come before the lookup below, which would otherwise find no "LeaderBoard" object for
    // the main menu's button to target.
    buildServices(p.engine);
    p.leaderBoard = scene.find("LeaderBoard");
}

/// One level button: "ButtonLevel" (the button, with "Text" and the all-diamonds "Key"), "Avata" (the badge
/// of a level not finished yet) and "KeyLevel" (the lock cover, drawn last so it takes the press), with
/// "Text".
SceneObject& buildLevelButton(Parts& p, SceneObject& page, int number, Rect at) {
    UiBuild& ui = p.ui;
    SceneObject& root = ui.panel(page, "Level" + std::to_string(number), at);
    // The button and the lock cover both fill this rect, measured from the root's own corner, so
    // the cover hides the whole button.
    const Rect whole{0, 0, at.w, at.h};
    // Each level's button is bound to the same handler name; the level number is carried by the
    // root's name, such as "Level29", and by the captions.
    Button& button = ui.button(root, "ButtonLevel", whole, "LevelButton", &p.levels->object(), "Selectlevel",
                               {0.98f, 0.98f, 1, 1});
    ui.label(button.object(), "Text", whole, std::to_string(number), 96, kInk).bold = true;
    // In a 260-pixel cell the key lies at 168 to 240 both ways, 20 pixels in from the bottom right
    // corner. It starts hidden.
    Image& key = ui.image(button.object(), "Key", {at.w - 92, at.h - 92, 72, 72}, "Key");
    key.raycastTarget = false;
    key.object().setActive(false);
    // Sits in the top right corner, at x 180 to 252 of a 260-wide cell, which leaves the top left
    // corner free for the "Watch" button that buildReplayPanel adds.
    Image& badge = ui.image(root, "Avata", {at.w - 80, 8, 72, 72}, "Avata");
    badge.raycastTarget = false;
    // Unlike the badge, the cover stays a press target; turning that off would let presses through
    // to the level button below.
    Image& lock = ui.image(root, "KeyLevel", whole, "LevelButton", {0.42f, 0.45f, 0.55f, 1});
    // The number takes the upper 55 per cent and the lock picture starts right under it: for a
    // height of 260 the split is at 143, and the picture ends at 223.
    ui.label(lock.object(), "Text", {0, 0, at.w, at.h * 0.55f}, std::to_string(number), 72,
             {0.8f, 0.82f, 0.9f, 1});
    ui.image(lock.object(), "Lock", {at.w / 2 - 40, at.h * 0.55f, 80, 80}, "Lock").raycastTarget = false;
    return root;
}

// Builds the map canvas with its header, level pager, main menu and options. It reads the sound
// manager, the feedback and the assist from Parts, so it runs after buildSound, buildManagers and
// buildHud.
void buildMap(Parts& p) {
    UiBuild& ui = p.ui;
    Scene& scene = p.engine.scene();
    SceneObject& map = ui.canvas("MapCanvas", 0);
    p.levels->Canvas2 = map.getComponent<Canvas>();
    auto& menuAnimator = map.addComponent<Animator>();
    menuAnimator.setController("Animations/Menu");
    // The menu controller lives beside the other managers: its delayed hides must outlive the map canvas
    // going away on level entry.
    SceneObject& menuObject = scene.create("MenuScripts", p.managers);
    p.menu = &menuObject.addComponent<MenuScripts>();
    p.menu->_animMenu = &menuAnimator;

    // Header: title, the highest level reached, the banked diamonds.
    ui.label(map, "Title", {0, 60, 1080, 130}, "arrowdash", 110, kWhite).bold = true;
    ui.label(map, "BestCaption", {40, 210, 440, 50}, "Highest level reached", 36, {1, 1, 1, 0.7f},
             HorizontalAlign::Left);
    // Appended to the game manager's list of texts; the "1" is the caption until the list is
    // written to.
    p.game->text.push_back(
        &ui.label(map, "Best", {40, 255, 300, 80}, "1", 64, kWhite, HorizontalAlign::Left));
    ui.image(map, "DiamondIcon", {880, 225, 90, 90}, "Diamond");
    p.levels->diamondText =
        &ui.label(map, "DiamondTotal", {560, 230, 300, 80}, "0", 64, kWhite, HorizontalAlign::Right);

    // The level panel: twelve pages of twelve buttons in a horizontal pager.
    SceneObject& levelPanel = ui.stretched(map, "MenuLevel");
    p.menu->MenuLevel = &levelPanel;
    Text& hint = ui.label(levelPanel, "Hint", {0, 360, 1080, 60}, "Choose a level", 44, {1, 1, 1, 0.8f});
    p.menu->levelPanel = &hint.object();
    SceneObject& view = ui.panel(levelPanel, "LevelScroll", {0, 440, 1080, 1200});
    auto& scroll = view.addComponent<ScrollRect>();
    // The pages lie side by side, so a drag must move them sideways only.
    scroll.vertical = false;
    // Wide enough for the pages end to end: 12 * 1080 = 12960 pixels, seen through a view 1080
    // wide.
    SceneObject& content = ui.panel(view, "Pages", {0, 0, 1080 * kPages, 1200});
    scroll.setContentObject(&content);
    // Shares the view object with the scroll area; the pages are appended in order below, so index
    // 0 is "Page1".
    auto& pager = view.addComponent<ScrollSnapRect>();
    p.pager = &pager;
    for (int page = 0; page < kPages; ++page) {
        SceneObject& pageObject =
            ui.panel(content, "Page" + std::to_string(page + 1), {1080.0f * page, 0, 1080, 1200});
        pager.page.emplace_back(&pageObject);
        for (int i = 0; i < kButtonsPerPage; ++i) {
            const int column = i % 3;
            const int row = i / 3;
            // Cells of 260 with 75 between columns and 75 at both sides: 75, 410 and 745, ending
            // at 1005 of 1080. Button 7 of a page is in column 1, row 2, at x 410, y 620.
            const Rect at{75.0f + column * 335.0f, 40.0f + row * 290.0f, 260, 260};
            // Appended in level order, so level n is at index n - 1: page 2, button 4 makes level
            // 2 * 12 + 4 + 1 = 29 at index 28.
            p.levels->Level.emplace_back(
                &buildLevelButton(p, pageObject, page * kButtonsPerPage + i + 1, at));
        }
    }
    // Which page of the twelve is showing.
    SceneObject& dotsRow = ui.panel(levelPanel, "PageDots", {300, 1616, 480, 36});
    auto& dots = dotsRow.addComponent<PageDots>();
    dots.pager = &pager;
    for (int page = 0; page < kPages; ++page) {
        // A dot takes 40 pixels, 22 for itself and 9 on each side, so twelve fill the 480-wide row
        // exactly.
        Image& dot =
            ui.image(dotsRow, "Dot" + std::to_string(page + 1), {40.0f * page + 9, 7, 22, 22}, "ButtonRound");
        dot.raycastTarget = false;
        dots.dots.emplace_back(&dot);
    }
    // Neither paging button names a handler here; the pager gets the button objects instead.
    pager.prevButton = &ui.button(levelPanel, "PrevPage", {40, 1660, 150, 150}, "IconPrev").object();
    pager.nextButton = &ui.button(levelPanel, "NextPage", {890, 1660, 150, 150}, "IconNext").object();
    Button& playMax = ui.textButton(levelPanel, "PlayMax", {240, 1660, 600, 150}, "Play level: 1",
                                    &p.levels->object(), "SelectlevelMax", kGo);
    // Relies on textButton naming its caption child "Text"; the result is used without a check
    // here and for the option captions below.
    p.menu->levelTextToPlay = playMax.object().child("Text")->getComponent<Text>();
    SceneObject& soundButtons = ui.panel(levelPanel, "Sound", {40, 1820, 90, 90});
    // Two buttons share one rect and one handler, and differ in their icon. "SoundOff" carries the
    // sound-on icon and is the one showing at first; the other is hidden below.
    p.soundManager->soundOff =
        &ui.button(soundButtons, "SoundOff", {0, 0, 90, 90}, "IconSoundOn", p.sound, "OnOfFBX").object();
    p.soundManager->soundOn =
        &ui.button(soundButtons, "SoundOn", {0, 0, 90, 90}, "IconSoundOff", p.sound, "OnOfFBX").object();
    p.soundManager->soundOn->setActive(false);
    ui.button(levelPanel, "MenuButton", {950, 1820, 90, 90}, "IconBack", &menuObject, "BackToMenu");

    // The main menu and the options, over the level panel.
    SceneObject& mainMenu = ui.stretched(map, "MenuMain");
    // Opaque: the map's header (its own title, the best level, the diamonds) stays hidden behind the menu.
    ui.image(mainMenu, "Shade", {0, 0, 1080, 1920}, "", kMenuBackdrop);
    ui.label(mainMenu, "Title", {0, 300, 1080, 200}, "arrowdash", 150, kWhite).bold = true;
    // Bound to the menu object under the managers, not to the map canvas, as are the Options and
    // Back buttons.
    ui.textButton(mainMenu, "Play", {240, 760, 600, 170}, "Play", &menuObject, "BackToLevelPanel", kGo);
    ui.textButton(mainMenu, "Options", {240, 980, 600, 170}, "Options", &menuObject, "NextToOptions",
                  kAccent);
    ui.textButton(mainMenu, "Leaderboard", {240, 1200, 600, 170}, "Leaderboard", p.leaderBoard,
                  "ShowLeaderBoard", kBlue);
    p.game->GoogleStoreBT = &ui.textButton(mainMenu, "RateGoogle", {140, 1500, 380, 130}, "Rate us",
                                           &p.game->object(), "Reatagpstore", {0.55f, 0.55f, 0.65f, 1})
                                 .object();
    p.game->GoogleStoreBT2 = &ui.textButton(mainMenu, "MoreGames", {560, 1500, 380, 130}, "More games",
                                            &p.game->object(), "Reatappstore", {0.55f, 0.55f, 0.65f, 1})
                                  .object();
    // Store pages come from the settings; a button without one stays hidden.
    p.game->googleStoreUrl = p.engine.config().string("googleStoreUrl");
    p.game->developerPageUrl = p.engine.config().string("developerPageUrl");
    p.game->storeNote = &ui.label(mainMenu, "StoreNote", {90, 1650, 900, 70}, "", 40, kWhite);
    p.menu->MenuMain = &mainMenu;
    // Captured by value in the callback below, which tests it before the call: an empty reference
    // makes the back action return false. The main menu and the options share this callback.
    Ref<MenuScripts> menu(p.menu);
    auto menuBack = [menu] { return menu && menu->Back(); };
    ui.onBack(mainMenu, menuBack);

    SceneObject& options = ui.stretched(map, "OpitionsMenu");
    ui.image(options, "Shade", {0, 0, 1080, 1920}, "", kMenuBackdrop);
    ui.label(options, "Title", {0, 300, 1080, 160}, "Options", 110, kWhite).bold = true;
    Button& soundSwitch =
        ui.textButton(options, "Sound", {240, 600, 600, 170}, "Sound: on", p.sound, "OnOfFBX", kBlue);
    soundSwitch.object().addComponent<SoundStateLabel>().label =
        soundSwitch.object().child("Text")->getComponent<Text>();
    // The menu gets the same two button objects as the sound manager, so these lines must follow
    // the place where those fields are filled.
    p.menu->soundOff = p.soundManager->soundOff;
    p.menu->soundOn = p.soundManager->soundOn;
    Button& motion = ui.textButton(options, "ReduceMotion", {240, 820, 600, 170}, "Reduce motion: off",
                                   &p.feedback->object(), "ToggleReduceMotion", kBlue);
    // The feedback component is made inside buildHud; were the map built first, this pointer would
    // still be null.
    p.feedback->motionCaption = motion.object().child("Text")->getComponent<Text>();
    Button& assist = ui.textButton(options, "Assist", {240, 1040, 600, 170}, "Assist: off",
                                   &p.assist->object(), "ToggleAssist", kBlue);
    p.assist->caption = assist.object().child("Text")->getComponent<Text>();
    ui.textButton(options, "Back", {240, 1480, 600, 170}, "Back", &menuObject, "BackToMenuFromOptionos",
                  kAccent);
    p.menu->OpitionsMenu = &options;
    ui.onBack(options, menuBack);
}

// Builds the game-over panel: the card with the last run's figures and its buttons, and three
// sub-panels over it. Widgets go into the UI manager's fields, which buildReplayPanel and the side
// panels' builder use afterwards.
void buildGameOver(Parts& p, SceneObject& hud) {
    UiBuild& ui = p.ui;
    SceneObject& panel = ui.stretched(hud, "GameOverPanel");
    p.screens->GameOverShownPanel = &panel;
    // Held by the back callback as a reference that is tested first, like the menu's.
    Ref<UIManager> screens(p.screens);
    ui.onBack(panel, [screens] { return screens && screens->Back(); });
    panel.addComponent<Animator>().setController("Animations/GameOverPanel");
    ui.image(panel, "Shade", {0, 0, 1080, 1920}, "", kShade);
    SceneObject& card =
        ui.image(panel, "Card", {110, 420, 860, 1000}, "Panel", {0.97f, 0.97f, 1, 1}).object();
    // The card grows from and shrinks to its centre (the panel animation scales it).
    card.getComponent<RectTransform>()->movePivotKeepingRect({0.5f, 0.5f});
    p.screens->GameOverText = &ui.label(card, "Title", {180, 40, 500, 140}, "Game Over", 96, kInk);
    p.screens->GameOverText->bold = true;
    // The run just ended: level, score, diamonds.
    SceneObject& run =
        ui.image(card, "Score", {50, 190, 760, 190}, "Panel", {0.90f, 0.91f, 0.96f, 1}).object();
    p.screens->ScoreIMAGE = &run;
    RunCard& figures = run.addComponent<RunCard>();
    const char* columns[] = {"RunLevel", "RunScore", "RunDiamonds"};
    // Parallel to the column names, entry by entry: "RunScore" fills scoreText. Pointers to the
    // references let one loop set three different fields.
    Ref<Text>* slots[] = {&figures.levelText, &figures.scoreText, &figures.diamondText};
    for (int i = 0; i < 3; ++i) {
        // Columns of 240 start at 20, 260 and 500 and end at 740, inside the 760-wide strip.
        Text& figure = ui.label(run, columns[i], {20 + 240.0f * i, 10, 240, 170}, "", 64, kInk);
        figure.bold = true;
        *slots[i] = &figure;
    }
    // Comes after the loop because the three text references are set there; it gives the figures
    // for level 1 with zeros elsewhere.
    figures.report(1, 0, 0, 0);

    Button& retry = ui.button(card, "PlayAgain", {310, 410, 240, 240}, "IconRetry", &p.screens->object(),
                              "PlayerAgain", kGo);
    p.screens->resetBt = &retry;
    retry.setDefaultFocus();
    // The side buttons, each with a caption under it.
    auto sideButton = [&](const char* name, float x, const char* sprite, const char* caption) -> Button& {
        Button& button = ui.button(card, name, {x, 700, 160, 160}, sprite, nullptr, "", kAccent);
        ui.label(card, std::string(name) + "Caption", {x - 20, 868, 200, 60}, caption, 38, kInk);
        return button;
    };
    Button& zoom = sideButton("ZoomMap", 60, "IconMap", "Map view");
    p.screens->ZoomBT = &zoom;
    p.screens->zoomMap = &zoom.object();
    Button& snail = sideButton("Snail", 250, "IconSnail", "Snail");
    Button& characters = sideButton("Characters", 440, "Face0", "Characters");
    Button& shop = sideButton("Shop", 630, "IconShop", "Shop");
    Button& home =
        ui.button(card, "Home", {60, 40, 110, 110}, "IconBack", &p.levels->object(), "LoadMapLevel", kAccent);
    // The order is part of what is handed over: retry, map view, snail, characters, shop, home.
    p.screens->buttonArray = {&retry.object(),      &zoom.object(), &snail.object(),
                              &characters.object(), &shop.object(), &home.object()};

    // Sub-panels over the card: the character panel, "no snail", "snail earned".
    const char* names[] = {"CharacterPanel", "NoSnailPanel", "SnailEarnedPanel"};
    // The order fixes the indices: buildLevelGame fills entry 0 as the character panel. Each
    // sub-panel has the card's own rect, 860 by 1000, so it covers the card fully and fits the
    // size that the character grid is laid out for.
    for (const char* name : names) {
        SceneObject& sub =
            ui.image(panel, name, {110, 420, 860, 1000}, "Panel", {0.97f, 0.97f, 1, 1}).object();
        sub.getComponent<RectTransform>()->movePivotKeepingRect({0.5f, 0.5f});
        p.screens->stateGameOVer.emplace_back(&sub);
    }
}

/// The play feedback: its world object (particles, tile pops) and, on the in-level canvas under every panel,
/// the floating points, the flash and the finish toast.
void buildFeedback(Parts& p, SceneObject& hud) {
    UiBuild& ui = p.ui;
    Feedback& feedback = p.engine.scene().create("Feedback").addComponent<Feedback>();
    // Kept for buildMap, which binds the "Reduce motion" switch to this component.
    p.feedback = &feedback;
    SceneObject& layer = ui.stretched(hud, "Feedback");
    // Four badges are made up front so that several can show together. They begin at the same
    // place with the same sample caption.
    for (int i = 0; i < 4; ++i) {
        Image& badge = ui.image(layer, "Points" + std::to_string(i), {430, 900, 220, 110}, "Panel", kShade);
        badge.raycastTarget = false;
        ui.label(badge.object(), "Text", {0, 0, 220, 110}, "+40", 72, kWhite).bold = true;
        feedback.scoreBadges.emplace_back(&badge);
    }
    Image& flash = ui.image(layer, "Flash", {0, 0, 1080, 1920}, "", kWhite);
    // The flash covers the full screen, so it must let presses through or it would block the play
    // below it.
    flash.raycastTarget = false;
    feedback.flash = &flash;
    Image& toast = ui.image(layer, "Toast", {90, 390, 900, 150}, "Panel", {0.12f, 0.14f, 0.24f, 0.85f});
    toast.raycastTarget = false;
    feedback.toast = &toast.object();
    // The text box ends at x 770 and the key starts at 780, so a long caption does not run under
    // the key.
    feedback.toastText = &ui.label(toast.object(), "Text", {30, 0, 740, 150}, "Level 1 complete", 48, kWhite);
    feedback.toastText->bold = true;
    Image& key = ui.image(toast.object(), "Key", {780, 25, 100, 100}, "Key");
    key.raycastTarget = false;
    feedback.toastKey = &key.object();
}

// Builds the in-level canvas and hands its widgets to the level, score, screen and assist
// managers. It needs the camera and the managers, and it leaves the feedback and the game-over
// panel for the later builders.
void buildHud(Parts& p) {
    UiBuild& ui = p.ui;
    SceneObject& hud = ui.canvas("LevelCanvas", 1);
    // Canvas1 is the in-level canvas; buildMap stores the map's canvas as Canvas2.
    p.levels->Canvas1 = hud.getComponent<Canvas>();
    Image& bar = ui.image(hud, "TopBar", {0, 0, 1080, 200}, "", {0.20f, 0.24f, 0.38f, 0.55f});
    bar.raycastTarget = false;
    // The top bar is given to the colour component on the camera object, so buildCamera must have
    // run.
    p.camera->getComponent<ChangeColorCamera>()->panelColorOver = &bar.object();
    // Two lines in one text: a small "Level" caption through the size tag, then the level and the
    // total.
    p.screens->levelText = &ui.label(hud, "LevelText", {30, 30, 330, 150},
                                     "<size=22>Level</size>\n1/" + std::to_string(names::kLevelCount), 64,
                                     kWhite, HorizontalAlign::Left);
    p.score->_scoreText = &ui.label(hud, "ScoreText", {390, 30, 300, 150}, "0", 64, kWhite);
    p.score->diamondText =
        &ui.label(hud, "DiamondText", {720, 30, 330, 150}, "", 64, kWhite, HorizontalAlign::Right);
    // Above the bottom banner (160 canvas pixels high), which would cover it.
    ui.button(hud, "Back", {30, 1620, 110, 110}, "IconBack", &p.levels->object(), "LoadMapLevel");
    Image& cup = ui.image(hud, "Cup", {470, 220, 140, 140}, "Cup");
    cup.raycastTarget = false;
    cup.object().setActive(false);
    p.levels->cupGot = &cup.object();

    // Named while the assist slows the game, above the bottom banner.
    Text& assisted =
        ui.label(hud, "AssistBadge", {700, 1640, 350, 80}, "Assist 75%", 40, kWhite, HorizontalAlign::Right);
    assisted.bold = true;
    p.assist->badge = &assisted.object();

    // Order on the canvas is order of drawing: the feedback comes first, so the game-over, help
    // and level-complete panels made after it lie above it.
    buildFeedback(p, hud);
    buildGameOver(p, hud);

    SceneObject& help = ui.stretched(hud, "HelpPanel");
    ui.image(help, "Shade", {0, 0, 1080, 1920}, "", kShade);
    SceneObject& card = ui.image(help, "Card", {110, 460, 860, 960}, "Panel", {0.97f, 0.97f, 1, 1}).object();
    ui.label(card, "Title", {0, 40, 860, 120}, "How to play", 84, kInk).bold = true;
    ui.image(card, "Tap", {330, 190, 200, 200}, "IconHelpTap");
    ui.label(card, "Text", {50, 400, 760, 260},
             "Tap when an arrow turns green:\nyou turn its way.\nTap when a jump turns green:\nyou leap. "
             "Take every diamond!",
             44, kInk);
    // The marks of the level map, explained once here.
    SceneObject& legend = ui.panel(card, "Legend", {40, 670, 780, 90});
    ui.image(legend, "Badge", {0, 13, 64, 64}, "Avata").raycastTarget = false;
    ui.label(legend, "BadgeText", {74, 0, 306, 90}, "not finished yet", 34, kInk, HorizontalAlign::Left);
    ui.image(legend, "Key", {390, 13, 64, 64}, "Key").raycastTarget = false;
    ui.label(legend, "KeyText", {464, 0, 316, 90}, "every diamond taken", 34, kInk, HorizontalAlign::Left);
    ui.textButton(card, "Close", {230, 780, 400, 140}, "Got it", &p.levels->object(), "DeactiveHelpPanel",
                  kGo)
        .setDefaultFocus();
    p.levels->HelpPanel = &help;
    // The Back key calls the same handler as "Got it", so both ways out of the help do the same.
    ui.onBack(help, &p.levels->object(), "DeactiveHelpPanel");

    SceneObject& complete = ui.stretched(hud, "LevelComplete");
    ui.image(complete, "Shade", {0, 0, 1080, 1920}, "", kShade);
    SceneObject& done =
        ui.image(complete, "Card", {110, 560, 860, 760}, "Panel", {0.97f, 0.97f, 1, 1}).object();
    ui.image(done, "Cup", {330, 40, 200, 200}, "Cup");
    ui.label(done, "Title", {0, 280, 860, 200}, "Every level done!\nWell played.", 72, kInk).bold = true;
    ui.textButton(done, "Close", {230, 540, 400, 150}, "Back to map", &p.levels->object(), "LevelCompelte",
                  kGo)
        .setDefaultFocus();
    // Hidden once its card is built; the level manager gets the panel in the next line and so can
    // show it.
    complete.setActive(false);
    p.levels->LevelComplete = &complete;
    // As with the help panel, the Back key and the card's button share one handler.
    ui.onBack(complete, &p.levels->object(), "LevelCompelte");
}

}  // namespace

/// Replays: the "Replay" overlay with Skip and Back (over everything, its cover taking every other press
/// while a replay plays), "Watch again" on the game-over card, and on each map entry the button that plays
/// its best run (shown where one is kept).
void buildReplayPanel(Parts& p) {
    // Adds to widgets that others made: the game-over card, the options and the level entries. It
    // therefore runs after buildHud and buildMap.
    UiBuild& ui = p.ui;
    SceneObject& holder = p.engine.scene().create("ReplayPanel", p.managers);
    ReplayPanel& panel = holder.addComponent<ReplayPanel>();
    // Order 6 puts it above the erase question's canvas at 5, the in-level canvas at 1 and the map
    // at 0.
    SceneObject& overlay = ui.canvas("ReplayCanvas", 6);
    // Fully transparent, so the replay stays visible, but still a press target because
    // raycastTarget is left alone. The buttons are made after it and so lie above it.
    ui.image(overlay, "Cover", {0, 0, 1080, 1920}, "", {0, 0, 0, 0});
    Image& badge = ui.image(overlay, "Badge", {340, 220, 400, 110}, "Panel", {0.75f, 0.10f, 0.16f, 0.9f});
    badge.raycastTarget = false;
    Text& caption = ui.label(badge.object(), "Caption", {0, 0, 400, 110}, "Replay", 56, kWhite);
    caption.bold = true;
    panel.skip =
        &ui.textButton(overlay, "Skip", {200, 1420, 320, 150}, "Skip to end", &holder, "SkipToEnd", kAccent)
             .object();
    ui.textButton(overlay, "Leave", {560, 1420, 320, 150}, "Back", &holder, "EndWatch", kAccent);
    overlay.setActive(false);
    panel.overlay = &overlay;
    panel.caption = &caption;

    // The card is looked up by its child name. If the panel or the card is missing, the "Watch
    // again" button is left out and watchLast stays unset.
    if (SceneObject* card =
            p.screens->GameOverShownPanel ? p.screens->GameOverShownPanel->child("Card") : nullptr) {
        // Fits to the right of the retry button, which ends at x 550; its caption ends at y 642,
        // above the side buttons at 700.
        Button& again =
            ui.button(*card, "WatchAgain", {600, 460, 130, 130}, "IconPlay", &holder, "WatchLast", kAccent);
        ui.label(again.object(), "Caption", {-35, 132, 200, 50}, "Watch again", 32, kInk);
        // Starts hidden, and the replay panel holds the object so that it can be shown.
        again.object().setActive(false);
        panel.watchLast = &again.object();
    }
    // "Race your best" in the options, and the ghost it shows: the character drawn faint, over the path.
    if (SceneObject* options = p.menu->OpitionsMenu.get()) {
        // Fills the gap that buildMap leaves in the options: y 1260 to 1430, between Assist,
        // ending at 1210, and Back, starting at 1480.
        Button& race = ui.textButton(*options, "RaceBest", {240, 1260, 600, 170}, "Race your best: off",
                                     &holder, "ToggleRaceBest", kBlue);
        panel.raceCaption = race.object().child("Text")->getComponent<Text>();
    }
    SceneObject& ghost = p.engine.scene().create("Ghost");
    SpriteRenderer& look = ghost.addComponent<SpriteRenderer>();
    look.setSprite("Character0");
    look.setColor({1, 1, 1, 0.4f});
    // Above the snail marker's 6, so the ghost is drawn over it where they meet.
    look.setOrder(9);
    ghost.setActive(false);
    panel.ghost = &ghost;
    // Adds one hidden "Watch" button to each level entry and skips empty references. It is the
    // entry's last child, so once shown it lies over the lock cover, in the corner opposite the
    // badge.
    for (const Ref<SceneObject>& entry : p.levels->Level) {
        if (!entry) continue;
        Button& watch = ui.button(*entry, "Watch", {8, 8, 64, 64}, "IconPlay", &holder, "WatchBest", kAccent);
        watch.object().setActive(false);
    }
}

// Order matters in the first five calls: the in-level canvas needs the camera and the managers,
// and the map needs the sound manager and the feedback, which buildHud makes. The panels that
// follow hang on what those calls leave behind.
void buildLevelGame(Engine& engine) {
    Parts parts{engine, UiBuild(engine)};
    buildCamera(parts);
    buildSound(parts);
    buildManagers(parts);
    buildHud(parts);
    buildMap(parts);

    // The roster: its voice source, faces and voices, then the character panel and the unlock banner.
    auto& roster = *parts.managers->child("CharacterManager")->getComponent<CharacterManager>();
    roster._audioSource = &roster.object().addComponent<AudioSource>();
    roster.heroUnlock = audio(engine).clip("HeroUnlock");
    // Added in number order, so index k holds the face of character k, as on the grid's buttons.
    for (int k = 0; k < CharacterManager::kCharacters; ++k)
        roster.characterSprite.push_back(sprites(engine).find("Face" + std::to_string(k)));
    // One flat list for all characters, with clip "Voice" n at index n; its length is the number
    // of characters times the voices for each.
    for (int n = 0; n < CharacterManager::kCharacters * CharacterManager::kVoicesPerCharacter; ++n)
        roster.characterClip.push_back(audio(engine).clip("Voice" + std::to_string(n)));
    // Entry 0 is the "CharacterPanel" made in buildGameOver. The roster's faces and voices are
    // filled before it is passed on.
    buildCharacterPanel(engine, *parts.screens->stateGameOVer.at(0), roster);

    // The game-over panel's side panels, the shop and the bindings of the card's side buttons.
    buildSidePanels(engine, *parts.screens);

    // The share button on the game-over card.
    buildShareButton(engine);

    // The question key A asks before erasing the progress.
    buildErasePanel(engine);
    // The pause card, over everything else of the in-level canvas.
    buildPauseCard(engine);
    // Comes last, when the card, the options and the level entries it adds buttons to are in
    // place.
    buildReplayPanel(parts);
}

}  // namespace engine
