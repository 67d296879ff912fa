/*
 * Makes random hex strings and codes from OpenSSL's generator, hashes text to hex and compares
 * secrets; a failing generator or digest throws, so no caller receives a weak or partial result.
 */
#include "board/secrets.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace engine::board {

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";

std::vector<unsigned char> randomBytes(size_t count) {
    std::vector<unsigned char> bytes(count);
    if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1)
        throw std::runtime_error("the system's random generator failed");
    return bytes;
}

}  // namespace

std::string randomHex(size_t bytes) {
    std::string hex;
    hex.reserve(bytes * 2);
    for (unsigned char b : randomBytes(bytes)) {
        // High half first: the byte 0xA7 becomes "a7".
        hex += kHexDigits[b >> 4];
        hex += kHexDigits[b & 15];
    }
    return hex;
}

std::string randomCode(size_t length) {
    std::string code;
    code.reserve(length);
    // Rejection sampling keeps every letter equally likely.
    const unsigned limit = 256 - 256 % kCodeAlphabet.size();
    // The alphabet has 31 characters, so the limit is 248 = 8 × 31 and bytes 248 to 255 are
    // dropped; byte 100 gives 100 % 31 = 7, an H. Drops can leave the code short, so the outer
    // loop draws again.
    while (code.size() < length)
        for (unsigned char b : randomBytes(length))
            if (b < limit && code.size() < length) code += kCodeAlphabet[b % kCodeAlphabet.size()];
    return code;
}

std::string sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    std::string hex;
    hex.reserve(size * 2);
    for (unsigned i = 0; i < size; ++i) {
        hex += kHexDigits[digest[i] >> 4];
        hex += kHexDigits[digest[i] & 15];
    }
    return hex;
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads the same number of bytes from both sides, so unequal lengths must be
    // turned away first.
    if (a.size() != b.size()) return false;
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace engine::board
