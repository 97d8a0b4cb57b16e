#pragma once

#include "SecretText.h"
#include "SwapPattern.h"

#include <span>
#include <string_view>

class QObject;

// The seed of a pad: decimal digits derived from a password and the shared password, optionally through the
// SHA-512 digest of the two and a swap pattern. Every rule fixes digits that two correspondents must both get.

/// The SHA-512 digest (FIPS 180-4) of the bytes of S as 128 upper-case hexadecimal digits, high half first.
SecretText Sha512HexStr(std::string_view S, QObject* owner = nullptr);

/// Exchanges the characters at the two positions (from 1) of each pair, pair after pair.
void ScrambleEditText(std::span<char> Text, std::span<const SwapPair> Pairs);

/// Decimal digits from every byte but the last: a digit stays, byte 0 gives nothing, any other byte gives
/// its low four bits plus 9 in decimal.
SecretText DigitsFromText(std::string_view S);

/// The seed from the password P and the shared password Q (P's bytes first); with hashing H the digest text is
/// swapped by the pairs, without it the pairs play no part.
SecretText DeriveSeed(std::string_view P, std::string_view Q, bool H, std::span<const SwapPair> Pairs,
                      QObject* owner = nullptr);
