// The fuzz target of the round trips from each reader through each writer whose notation is
// read back (readercheck.h). The same entry point is built without libFuzzer as a test that
// replays the seeds (replay.cpp).

#include "readercheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::checkroundtrip(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
