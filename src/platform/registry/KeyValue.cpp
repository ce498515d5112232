/*
 * Turns raw registry data into text and reads one value through any RegistryApi. ReadKeyValue
 * opens the key, queries into a fixed stack buffer, hands the bytes to DecodeKeyValue and closes
 * the key again; a failed open or query leaves the text empty.
 */
#include "platform/registry/KeyValue.h"

#include <array>

namespace plinder::registry {

KeyValueResult DecodeKeyValue(DWORD type, const unsigned char *data, DWORD size, std::string &keyVal)
{
    if (size == 0)
        return KeyValueResult::NoData;
    // For example REG_DWORD bytes 0a 00 00 00 lose their last zero (size 3), and the missing high
    // byte still counts as zero, giving "10".
    if (data[size - 1] == 0)
        --size;

    if (type == regtype::Sz) {
        keyVal.assign(reinterpret_cast<const char *>(data), size);
    } else if (type == regtype::Dword) {
        std::uint32_t n = 0;
        for (DWORD i = 0; i < size && i < 4; ++i)
            n |= static_cast<std::uint32_t>(data[i]) << (8 * i);
        keyVal = std::to_string(n);
    }
    return KeyValueResult::Read;
}

KeyValueResult ReadKeyValue(RegistryApi &api, std::uint32_t keyRoot, const std::string &keyName,
                            const std::string &valueName, std::string &keyVal)
{
    RegKey key = 0;
    if (api.RegOpenKeyExA(RootKey(keyRoot), keyName.c_str(), 0, kKeyValueAccessMask, &key) != err::Success) {
        keyVal.clear();
        return KeyValueResult::NotRead;
    }

    std::array<unsigned char, kKeyValueBufferSize> buffer{};
    DWORD size = kKeyValueBufferSize;
    DWORD type = 0;
    KeyValueResult result = KeyValueResult::NotRead;
    // Only a successful query whose reported size fits the buffer is decoded; a value too large
    // fails with MoreData and ends as NotRead.
    if (api.RegQueryValueExA(key, valueName.c_str(), nullptr, &type, buffer.data(), &size) == err::Success
        && size <= buffer.size())
        result = DecodeKeyValue(type, buffer.data(), size, keyVal);
    // NoData keeps whatever keyVal held before; only NotRead empties it.
    if (result == KeyValueResult::NotRead)
        keyVal.clear();
    api.RegCloseKey(key);
    return result;
}

} // namespace plinder::registry
