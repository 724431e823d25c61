// The fuzz target of one formula reader, the one named by FUZZ_READER, through the checks of
// readercheck.h. The same entry point is built without libFuzzer as a test that replays the
// reader's seeds (replay.cpp).

#include "readercheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::checkreader(FUZZ_READER, std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
