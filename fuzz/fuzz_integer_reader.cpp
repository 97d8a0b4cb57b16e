// The two forms of the integer reader agree: TryStrToInt accepts exactly what StrToInt reads without throwing.
#include "IntegerReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::int32_t tried = 0;
    const bool accepted = TryStrToInt(text, tried);
    try {
        const std::int32_t read = StrToInt(text);
        if (!accepted || read != tried)
            std::abort();
    } catch (const EConvertError& e) {
        // The message is a C string: a zero byte in the text ends it there on both sides.
        const std::string expected = "\"" + std::string(text) + "\" is an invalid integer";
        if (accepted || std::strcmp(e.what(), expected.c_str()) != 0)
            std::abort();
    }
    return 0;
}
