#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The RC4 stream cipher, kept only to read proxy passwords that earlier
// versions stored with it (OpenSSL 3 offers it only in its legacy provider).
// Enciphering and deciphering are the same operation.
std::vector<std::uint8_t> Rc4(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);
