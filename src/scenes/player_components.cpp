/*
 * Registers the player's component types and fills a PlayerController from template fields.
 * Registration hands fillPlayer to the registry, which runs later with a FieldReader for the
 * template and looks up each clip, sprite and layer by name. A name that can't be resolved is
 * reported through the reader and filling goes on, so one bad field doesn't stop the rest.
 */
#include "scenes/player_components.hpp"

#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/layers.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/templates.hpp"
#include "game/flow/character.hpp"
#include "game/flow/player_controller.hpp"

namespace engine {

namespace {

// Clips by name; a missing one is reported and left out of the list.
std::vector<const AudioClip*> clipList(const FieldReader& fields, std::string_view key) {
    std::vector<const AudioClip*> clips;
    // Later clips move up when one is missing: names a, b, c, d without a clip for b give {a, c,
    // d}, so c ends up at index 1.
    for (const std::string& name : fields.strings(key)) {
        if (const AudioClip* clip = audio(fields.engine()).clip(name)) {
            clips.push_back(clip);
        } else {
            fields.error("field '" + std::string(key) + "': no sound named '" + name + "'");
        }
    }
    return clips;
}

void fillPlayer(PlayerController& player, const FieldReader& fields) {
    player.SpeedUp = fields.number("speedUp", player.SpeedUp, Quantity::Speed);
    // Each known layer sets the bit of its id, so ids 3 and 5 give 8 | 32 = 40. Repeated names
    // change nothing, and no usable name leaves 0.
    uint32_t mask = 0;
    for (const std::string& name : fields.strings("layerMask")) {
        if (!fields.engine().components().knowsLayer(name)) {
            fields.error("field 'layerMask': unknown layer '" + name + "'");
            continue;
        }
        // A negative id can't be used as a shift count, so it adds no bit.
        const int layer = Layers::id(name);
        if (layer >= 0) mask |= 1u << layer;
    }
    player.LayerMask = mask;
    player.startTransform = fields.object("startTransform");
    player.startTransform1 = fields.object("startTransform1");
    player.endCast = fields.object("endCast");
    // An absent field keeps the component's own value without a report, while a name that isn't
    // found sets null and is reported.
    if (fields.has("greenArrow")) {
        const std::string name = fields.string("greenArrow");
        player.GreenArrow = sprites(fields.engine()).find(name);
        if (!player.GreenArrow) fields.error("field 'greenArrow': no sprite named '" + name + "'");
    }
    player.DeadSound = clipList(fields, "deadSound");
    player.jump = clipList(fields, "jump");
    // This counts the clips that were found, so a missing sound triggers it as well as a short
    // list. The short list is kept.
    if (player.jump.size() < 4) fields.error("field 'jump' should name four sounds, one per jump");
    if (fields.has("finishWin")) {
        const std::string name = fields.string("finishWin");
        player.FinishWin = audio(fields.engine()).clip(name);
        if (!player.FinishWin) fields.error("field 'finishWin': no sound named '" + name + "'");
    }
    player.animStateStr = fields.string("animStateStr");
    player._animState2 = fields.string("animState2");
}

}  // namespace

// The two character types take no filler, so no template fields are read for them here.
void registerPlayerComponents(ComponentRegistry& registry) {
    registry.add<Character>("Character", nullptr);
    registry.add<CharacterSnail>("CharacterSnail", nullptr);
    registry.add<PlayerController>("PlayerController", fillPlayer);
}

}  // namespace engine
