#pragma once
// A short text as a word of eight characters, its bytes classified all at
// once: how the number, date and time cells read a field without a loop
// over its characters. The first character is the lowest byte of the word,
// whatever the host's byte order.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline constexpr std::uint64_t kEachByte = 0x0101010101010101;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080;

// The word of the four characters at `at`, the first in the lowest byte.
inline std::uint64_t LoadFour(const char* at) {
  std::uint32_t word;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native != std::endian::little) {
    word = (word >> 24) | ((word >> 8) & 0xFF00) | ((word << 8) & 0xFF0000) | (word << 24);
  }
  return word;
}

inline std::uint64_t LoadEight(const char* at) {
  return LoadFour(at) | LoadFour(at + 4) << 32;
}

// Stores the word as eight bytes at `at`, its lowest byte first: the
// reverse of LoadEight.
inline void StoreEight(unsigned char* at, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &word, sizeof word);
  } else {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(word >> (8 * i));
  }
}

// The `length` characters at `at` (1 to 8), the first in the lowest byte,
// zeros above; nothing after them is read. Where two loads overlap they hold
// the same bytes, so or-ing them changes nothing.
inline std::uint64_t LoadUpToEight(const char* at, std::size_t length) {
  if (length >= 4) return LoadFour(at) | LoadFour(at + length - 4) << (8 * (length - 4));
  const auto byte = [at](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(at[i])}; };
  return byte(0) | byte(length / 2) << (8 * (length / 2)) | byte(length - 1) << (8 * (length - 1));
}

// The high bit of every byte of `word` (no byte above 0x7F) that equals `c`
// (no more than 0x7F either).
inline std::uint64_t BytesEqual(std::uint64_t word, unsigned char c) {
  return ~((word ^ (kEachByte * c)) + kEachByte * 0x7F) & kHighBits;
}

// The high bit of every byte of `word` (no byte above 0x7F) that is a digit.
inline std::uint64_t DigitBytes(std::uint64_t word) {
  return (word + kEachByte * (0x80 - '0')) & ~(word + kEachByte * (0x80 - '9' - 1)) & kHighBits;
}

inline constexpr std::uint64_t kBlanks = kEachByte * ' ';

// The high bit of every byte of `word` that is no digit, and bits that
// mean nothing in the rest of each byte, for a caller that picks the high
// bits out with a mask of its own. Less '0', a digit is 0 to 9; adding
// 0x76 sets the high bit of every other byte below 0x80, and every byte
// from 0x80 has it already. Only a byte from 0x8A on, itself no digit,
// carries into the byte after it, which may then be marked too: a digit
// may be marked after such a byte, never one that is no digit left
// unmarked.
inline std::uint64_t NotDigitBits(std::uint64_t word) {
  const std::uint64_t offset = word ^ kEachByte * '0';
  return offset | (offset + kEachByte * 0x76);
}

// The same with the high bits alone.
inline std::uint64_t NotDigitMarks(std::uint64_t word) {
  return NotDigitBits(word) & kHighBits;
}

// Byte i of the result is 10 times the low half of byte i of `word` plus
// that of byte i + 1: the value of the two digits there, for digits.
inline std::uint64_t DigitPairs(std::uint64_t word) {
  const std::uint64_t low = word & 0x0F0F0F0F0F0F0F0F;
  return low * 10 + (low >> 8);
}
