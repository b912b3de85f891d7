// The stored settings: the input is the settings file as a hand edit, a
// crash mid-write or another version may leave it (values of the wrong type,
// lists, @Variant/@ByteArray values, groups), read by the LocalStore getters
// and by every reader of settings at start-up.

#include <nlohmann/json.hpp>

#include "account/user_storage.h"
#include "board/board_style_settings.h"
#include "board/board_style_store.h"
#include "core/localization.h"
#include "core/sound_settings.h"
#include "core/theme_storage.h"
#include "services/app_config_service.h"
#include "shell/theme_mode.h"
#include "support/fuzz_support.h"
#include "support/scratch_store.h"

using namespace pelvaro;
using pelvaro::fuzz::show;

namespace {

const char* const kKeys[] = {"settings.theme_mode", "settings.locale", "settings.sound_enabled", "app_config_cache",
                             "theme_color", "theme_brightness", "visual_style", "user_profile", "first_open_time",
                             "user_game_preference", "game_playing", style_keys::pieceStyle, style_keys::pieceFont,
                             style_keys::boardBg, style_keys::skin, style_keys::pieceSet, style_keys::migrated,
                             "General/key", "key"};

void checkGetters(LocalStore& store, const QString& key) {
    const auto text = store.getString(key);
    const auto flag = store.getBool(key);
    if (flag) FUZZ_CHECK(text == QLatin1String(*flag ? "true" : "false"), "a flag from " + show(text.value_or("")));
    if (const auto whole = store.getInt(key)) {
        FUZZ_CHECK(text.has_value(), "a number without a text");
        bool ok = false;
        FUZZ_CHECK(text->trimmed().toLongLong(&ok) == *whole && ok, "a number from " + show(*text));
    }
    if (store.getDouble(key)) FUZZ_CHECK(text.has_value(), "a real number without a text");
    if (text) FUZZ_CHECK(store.contains(key), "a value under a key the store lacks");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    const auto store = fuzz::scratchStore(fuzz::text(data, size));
    for (const char* key : kKeys) checkGetters(*store, QString::fromLatin1(key));

    AppConfigService config(store, DeploymentSettings{});
    config.loadFromCache();
    SoundEnabledNotifier sound(store);
    const auto text = std::make_shared<LocalStoreTextSettings>(store);
    (void)ThemeStorage(text).loadTheme();
    ThemeModeNotifier themeMode(text);
    LocaleNotifier locale(text);
    BoardStyleSettingsNotifier style(std::make_shared<LocalStoreStyleStore>(store));
    style.loadNow();
    UserStorage user(store, nullptr);
    if (const auto profile = user.loadUserProfile()) {
        // What the account layer does with it: write it out again.
        (void)profile->toJson().dump();
    }
    (void)user.loadGamePreference();
    (void)user.firstOpenTime();

    // Whatever the file held, a text written now reads back as written.
    for (const char* key : {"settings.locale", "key"}) {
        const QString value = store->getString(QString::fromLatin1(key)).value_or(QStringLiteral("@odd, text"));
        if (store->setString(QString::fromLatin1(key), value))
            FUZZ_CHECK(store->getString(QString::fromLatin1(key)) == value, "written text reads back changed: " + show(value));
    }
    return 0;
}
