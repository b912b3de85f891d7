// The user profile as the account layer keeps it: a profile JSON from a
// sign-in reply is saved and read back at the next start. The input is the
// JSON text of the profile.

#include <nlohmann/json.hpp>

#include "account/user_storage.h"
#include "core/json_reader.h"
#include "support/fuzz_support.h"
#include "support/scratch_store.h"

using namespace pelvaro;
using pelvaro::fuzz::show;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    const std::string text(fuzz::text(data, size));
    // As the REST client reads a reply: nesting capped.
    const auto parsed = parseJson(text);
    if (!parsed) return 0;
    const Json& profile = *parsed;
    UserStorage user(fuzz::scratchStore(), nullptr);
    const bool saved = user.saveUserProfile(profile);
    const auto loaded = user.loadUserProfile();
    if (saved && profile.is_object()) {
        FUZZ_CHECK(loaded.has_value(), "a saved profile does not load: " + show(text));
        FUZZ_CHECK(*loaded == profile, "the profile reads back changed: " + show(text));
    }
    if (loaded) FUZZ_CHECK(loaded->is_object(), "a profile that is no object: " + show(text));
    return 0;
}
