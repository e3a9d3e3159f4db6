// The server's side of a whole run: the greeting and the answer to every statement of the
// window's sequence or of a run in flights, read from the input (tests/support/ServerSide.h has
// its layout) and played by a loopback server to the real client library, data layer and run.
// Whatever the server answers, the run ends normally or with one of the program's errors, never
// counts a row the server did not report stored, and a run that ends normally counts every row
// the server did report stored.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/ServerSide.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tarvik::test::TServerSidePlayer player;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const tarvik::test::TPlayedRun run = tarvik::test::PlayRun(player, bytes);
    if (!run.broken.empty()) {
        tarvik::fuzz::Dump("input", bytes);
        tarvik::fuzz::Dump("run's error", run.error);
        std::fprintf(stderr, "%s\n", run.broken.c_str());
        FUZZ_CHECK(run.broken.empty());
    }
    return 0;
}
