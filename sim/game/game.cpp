#include "game/game.hpp"

namespace sim {

Game::Game(const ImageOptions& options)
    : image(options),
      scripts(image),
      sites(image),
      props(image),
      lights(image),
      doors(image),
      interiors(image),
      natives(image),
      creation(image, natives),
      language(natives),
      menu(image),
      hub(image),
      story(image, natives),
      thread(scripts) {
    scripts.set_game_scripts([this] {
        creation.frame();
        story.frame();
    });
    if (!options.script_update_pattern) {
        // The script update's known bytes end with 48 8B 0D; make the last one differ.
        *image.at(kScriptUpdate + 0x2C) ^= 0xFF;
    }
}

}  // namespace sim
