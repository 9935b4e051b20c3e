// The whole game double: its image, its script machinery and code sites, the code that the sign
// props call, the lights routine that the lamps call, its door table, its interiors pool, its
// natives (the language native among them), its machinery of entity creation, its pause menu
// with the UI thread that calls the menu's functions, its UI event hub, its story controller and
// the thread that runs its frames.
#pragma once

#include "game/code_sites.hpp"
#include "game/door_table.hpp"
#include "game/game_creation.hpp"
#include "game/game_image.hpp"
#include "game/game_language.hpp"
#include "game/game_thread.hpp"
#include "game/interior_pool.hpp"
#include "game/light_code.hpp"
#include "game/native_registry.hpp"
#include "game/pause_menu.hpp"
#include "game/prop_code.hpp"
#include "game/script_engine.hpp"
#include "game/story_controller.hpp"
#include "game/ui_hub.hpp"

namespace sim {

class Game {
public:
    explicit Game(const ImageOptions& options = {});

    GameImage image;
    ScriptEngine scripts;
    CodeSites sites;
    PropCode props;
    LightCode lights;
    DoorTable doors;
    InteriorPool interiors;
    NativeRegistry natives;
    GameCreation creation;
    GameLanguage language;
    PauseMenu menu;
    UiHub hub;
    StoryController story;
    GameThread thread;

    uint64_t base() const { return image.address(); }
};

}  // namespace sim
