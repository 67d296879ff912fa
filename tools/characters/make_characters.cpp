// Writes the character templates "Prefabs/Character/0" … "19" and the snail "Prefabs/Character/OcSen": one
// body, look-ahead and animation for all, each with its own picture and death sound.
//
//     make_characters ASSETS_DIR

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kCharacters = 20;

/// A running character: body, trigger collider, picture, animation, its own sound source, the controller
/// with its look-ahead (from 0.3 to 0.5 in front) and in-flight diamond line (to 1.7), and `extra`. The
/// look-ahead is short so that it meets a tile only while a tap there is safe: the level generator cuts each
/// tile's collider to that span.
json runner(const std::string& name, const std::string& sprite, const std::string& deadSound,
            const json& extra) {
    json components = json::array({
        {{"type", "Rigidbody"}, {"bodyType", "dynamic"}},
        {{"type", "BoxCollider"}, {"size", {0.5, 0.5}}, {"trigger", true}},
        {{"type", "SpriteRenderer"}, {"sprite", sprite}, {"order", 10}},
        {{"type", "Animator"}, {"controller", "Animations/Character"}},
        {{"type", "AudioSource"}},
        {{"type", "PlayerController"},
         {"speedUp", 2.9},
         {"layerMask", {"Number", "Jump", "Ground"}},
         {"startTransform", "CastStart"},
         {"startTransform1", "CoinCastEnd"},
         {"endCast", "CastEnd"},
         {"greenArrow", "GreenArrow"},
         {"deadSound", {deadSound}},
         {"jump", {"Jump1", "Jump2", "Jump3", "Jump4"}},
         {"finishWin", "FinishWin"},
         {"animStateStr", "Run"},
         {"animState2", "RunFast"}},
    });
    for (const json& c : extra) components.push_back(c);
    return {{"name", name},
            {"tag", "Player"},
            {"components", components},
            {"children", json::array({{{"name", "CastStart"}, {"position", {0, 0.3}}},
                                      {{"name", "CastEnd"}, {"position", {0, 0.5}}},
                                      {{"name", "CoinCastEnd"}, {"position", {0, 1.7}}}})}};
}

bool write(const fs::path& file, const json& value) {
    std::ofstream out(file);
    out << value.dump(1) << '\n';
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_characters ASSETS_DIR\n";
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / "resources" / "Prefabs" / "Character";
    std::error_code error;
    fs::create_directories(folder, error);
    for (int k = 0; k < kCharacters; ++k) {
        const std::string number = std::to_string(k);
        if (!write(folder / (number + ".json"), runner(number, "Character" + number, "Dead" + number,
                                                       json::array({{{"type", "Character"}}})))) {
            std::cerr << "make_characters: cannot write " << (folder / (number + ".json")) << '\n';
            return 1;
        }
    }
    if (!write(folder / "OcSen.json",
               runner("OcSen", "Snail", "BirdRedDead", json::array({{{"type", "CharacterSnail"}}})))) {
        std::cerr << "make_characters: cannot write " << (folder / "OcSen.json") << '\n';
        return 1;
    }
    std::cout << kCharacters << " characters and the snail written under " << folder.string() << '\n';
    return 0;
}
