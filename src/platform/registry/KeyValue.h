#pragma once

#include "platform/registry/Registry.h"

#include <cstdint>
#include <string>

namespace plinder::registry {

// The outcome of reading one value as text. NoData (a value of no bytes) is a
// failure of its own, apart from NotRead: the caller must not treat it as a
// plain "no value".
enum class KeyValueResult { Read, NotRead, NoData };

// The buffer every lookup reads into; larger data counts as unreadable.
constexpr DWORD kKeyValueBufferSize = 1024;

// The text of `size` bytes of registry data of `type`:
// - no bytes: NoData, keyVal untouched;
// - otherwise one final zero byte is dropped, then
//   REG_SZ: the bytes as they are (8-bit text; inner zero bytes stay),
//   REG_DWORD: the number the first four bytes hold, least significant first,
//   missing high bytes counting as zero, in decimal ("0" for zero; bytes past
//   the fourth are ignored),
//   any other type: keyVal left as it was.
KeyValueResult DecodeKeyValue(DWORD type, const unsigned char *data, DWORD size, std::string &keyVal);

// One value as text: opens `keyName` below the 32-bit root `keyRoot` with the
// access mask 0x2003F, reads `valueName` into a 1024-byte buffer and decodes
// it. NotRead sets keyVal to the empty text; the key is closed on every path.
KeyValueResult ReadKeyValue(RegistryApi &api, std::uint32_t keyRoot, const std::string &keyName,
                            const std::string &valueName, std::string &keyVal);

// The mask ReadKeyValue opens with: more than a query needs (set value,
// create sub-key, create link), so a user who may only read is refused.
constexpr DWORD kKeyValueAccessMask = 0x2003F;

} // namespace plinder::registry
