#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace engine::content {

inline constexpr int kSampleRate = 22050;

/// One sound of the game: its name (the file is NAME.wav), the code that synthesises it, and the peak level
/// it is normalised to (0..1 of full scale).
struct SoundRecipe {
    std::string name;
    std::function<std::vector<float>()> make;
    float peak = 0.7f;
};

/// Every sound of the game, in a fixed order.
const std::vector<SoundRecipe>& soundCatalogue();
/// The entry named `name`, or nullptr.
const SoundRecipe* findSound(const std::string& name);
/// Synthesises one sound: mono 16-bit samples at kSampleRate, normalised to its peak, with soft ends.
std::vector<int16_t> synthesize(const SoundRecipe& recipe);
/// A 16-bit PCM mono WAV file holding `samples`.
std::string wavBytes(const std::vector<int16_t>& samples, int sampleRate = kSampleRate);

/// Writes every sound into `<assets>/sounds`. False with the reason in `why` when the folder cannot be made
/// or a file cannot be written; one line per file goes to `progress`.
bool writeSounds(const std::filesystem::path& assets, std::ostream& progress, std::string& why);

}  // namespace engine::content
