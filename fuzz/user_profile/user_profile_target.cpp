// The user profile as the account layer keeps it: a profile JSON from a
// sign-in reply is read into the record, saved and read back at the next
// start. The input is the JSON text of the profile.

#include <nlohmann/json.hpp>

#include "account/account_models.h"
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
    std::optional<UserProfile> profile;
    try {
        profile = UserProfile::fromJson(*parsed);
    } catch (const AccountTypeError&) {
        return 0;
    }
    FUZZ_CHECK(parsed->is_object(), "a profile read from no object: " + show(text));
    // What is written is read back as the same record, and again as the same JSON.
    FUZZ_CHECK(UserProfile::fromJson(profile->toJson()) == *profile, "the profile reads back changed: " + show(text));
    UserStorage user(fuzz::scratchStore(), nullptr);
    FUZZ_CHECK(user.saveUserProfile(*profile), "a profile is not saved: " + show(text));
    const auto loaded = user.loadUserProfile();
    FUZZ_CHECK(loaded.has_value(), "a saved profile does not load: " + show(text));
    FUZZ_CHECK(*loaded == *profile, "the stored profile reads back changed: " + show(text));
    return 0;
}
