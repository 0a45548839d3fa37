#include "pc/shell/Rc4.h"

#include <array>
#include <numeric>
#include <utility>

std::vector<std::uint8_t> Rc4(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, 256> state{};
    std::iota(state.begin(), state.end(), std::uint8_t{0});
    if (!key.empty()) {
        std::uint8_t j = 0;
        for (std::size_t i = 0; i < state.size(); ++i) {
            j = static_cast<std::uint8_t>(j + state[i] + key[i % key.size()]);
            std::swap(state[i], state[j]);
        }
    }
    std::vector<std::uint8_t> out(data.begin(), data.end());
    std::uint8_t i = 0;
    std::uint8_t j = 0;
    for (std::uint8_t& byte : out) {
        i = static_cast<std::uint8_t>(i + 1);
        j = static_cast<std::uint8_t>(j + state[i]);
        std::swap(state[i], state[j]);
        byte ^= state[static_cast<std::uint8_t>(state[i] + state[j])];
    }
    return out;
}
