#include "experiment/core/decision_key.h"

#include <bit>

namespace experiment {

namespace {

// The keys' own domain: no other use of a game's seed hashes under it.
constexpr std::uint64_t kDecisionDomain = 0x79656b2d6e6f6963;  // "cion-key"

struct SipState {
    std::uint64_t v0, v1, v2, v3;
    void rounds(int n) noexcept {
        for (int i = 0; i < n; ++i) {
            v0 += v1;
            v1 = std::rotl(v1, 13);
            v1 ^= v0;
            v0 = std::rotl(v0, 32);
            v2 += v3;
            v3 = std::rotl(v3, 16);
            v3 ^= v2;
            v0 += v3;
            v3 = std::rotl(v3, 21);
            v3 ^= v0;
            v2 += v1;
            v1 = std::rotl(v1, 17);
            v1 ^= v2;
            v2 = std::rotl(v2, 32);
        }
    }
};

}  // namespace

std::uint64_t sipHash(std::uint64_t k0, std::uint64_t k1, std::uint64_t message) noexcept {
    SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
               k1 ^ 0x7465646279746573ULL};
    s.v3 ^= message;
    s.rounds(2);
    s.v0 ^= message;
    // The last block: the message's length (8) in the top byte, no bytes left over.
    const std::uint64_t last = std::uint64_t{8} << 56;
    s.v3 ^= last;
    s.rounds(2);
    s.v0 ^= last;
    s.v2 ^= 0xff;
    s.rounds(4);
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::uint64_t decisionKey(std::uint64_t gameSeed, std::uint64_t number) noexcept {
    return sipHash(gameSeed, kDecisionDomain, number);
}

}  // namespace experiment
