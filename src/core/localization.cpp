/*
 * Reduces locale names to language codes, picks the language in force and folds texts for
 * searching. The support and app-language checks compare what languageOfLocaleName returns, which
 * has the region and encoding cut off and deprecated codes replaced. LocaleNotifier holds the
 * chosen locale: it loads it from its store when constructed without one, and setLocale signals a
 * change before it writes to the store.
 */
#include "core/localization.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

namespace pelvaro {

namespace {

// Deprecated language subtags of the IANA Language Subtag Registry with
// their preferred values.
const QHash<QString, QString>& deprecatedLanguageSubtags() {
    static const QHash<QString, QString> map{
        {"in", "id"},    {"iw", "he"},    {"ji", "yi"},    {"jw", "jv"},    {"mo", "ro"},    {"aam", "aas"},
        {"adp", "dz"},   {"aue", "ktz"},  {"ayx", "nun"},  {"bgm", "bcg"},  {"bjd", "drl"},  {"ccq", "rki"},
        {"cjr", "mom"},  {"cka", "cmr"},  {"cmk", "xch"},  {"coy", "pij"},  {"cqu", "quh"},  {"drh", "khk"},
        {"drw", "prs"},  {"gav", "dev"},  {"gfx", "vaj"},  {"ggn", "gvr"},  {"gti", "nyc"},  {"guv", "duz"},
        {"hrr", "jal"},  {"ibi", "opa"},  {"ilw", "gal"},  {"jeg", "oyb"},  {"kgc", "tdf"},  {"kgh", "kml"},
        {"koj", "kwv"},  {"krm", "bmf"},  {"ktr", "dtp"},  {"kvs", "gdj"},  {"kwq", "yam"},  {"kxe", "tvd"},
        {"kzj", "dtp"},  {"kzt", "dtp"},  {"lii", "raq"},  {"lmm", "rmx"},  {"meg", "cir"},  {"mst", "mry"},
        {"mwj", "vaj"},  {"myt", "mry"},  {"nad", "xny"},  {"ncp", "kdz"},  {"nnx", "ngv"},  {"nts", "pij"},
        {"oun", "vaj"},  {"pcr", "adx"},  {"pmc", "huw"},  {"pmu", "phr"},  {"ppa", "bfy"},  {"ppr", "lcq"},
        {"pry", "prt"},  {"puz", "pub"},  {"sca", "hle"},  {"skk", "oyb"},  {"tdu", "dtp"},  {"thc", "tpo"},
        {"thx", "oyb"},  {"tie", "ras"},  {"tkk", "twm"},  {"tlw", "weo"},  {"tmp", "tyj"},  {"tne", "kak"},
        {"tnf", "prs"},  {"tsf", "taj"},  {"uok", "ema"},  {"xba", "cax"},  {"xia", "acn"},  {"xkh", "waw"},
        {"xsj", "suj"},  {"ybd", "rki"},  {"yma", "lrr"},  {"ymt", "mtm"},  {"yos", "zom"},  {"yuu", "yug"},
    };
    return map;
}

}  // namespace

QString searchFolded(const QString& text) {
    // Decomposing must come first: it splits "ệ" into "e" and two combining marks, which the loop
    // can then drop, so "Việt" ends as "viet". A composed letter is not a mark and would stay.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (QChar ch : decomposed) {
        if (ch.category() == QChar::Mark_NonSpacing) continue;
        // The stroke of "đ" is part of the letter, not a combining mark.
        if (ch == QChar(0x0111) || ch == QChar(0x0110)) ch = u'd';
        folded.append(ch);
    }
    return folded.toCaseFolded();
}

QString canonicalLanguageCode(const QString& code) {
    const QString lower = code.toLower();
    // One lookup is enough because no preferred value in the map is itself a key; new entries must
    // keep that. An unlisted code falls back to itself in lower case.
    return deprecatedLanguageSubtags().value(lower, lower);
}

QString languageOfLocaleName(const QString& localeName) {
    QString name = localeName.trimmed();
    // "en_US.UTF-8" is cut at index 2 to "en", and "iw_IL" becomes "iw" and then "he". Without a
    // separator the index is -1 and the name stays whole.
    const int cut = name.indexOf(QRegularExpression(QStringLiteral("[-_.@]")));
    if (cut >= 0) name.truncate(cut);
    return canonicalLanguageCode(name);
}

const QStringList& supportedLanguages() {
    static const QStringList languages{QStringLiteral("en"), QStringLiteral("vi")};
    return languages;
}

bool isSupportedLanguage(const QString& localeName) {
    return supportedLanguages().contains(languageOfLocaleName(localeName));
}

QString resolveLanguage(const std::optional<QString>& chosen, const QString& systemLocaleName) {
    // An unsupported choice does not end the search: "fr" with the system on "vi_VN" gives "vi",
    // and with the system on "de_DE" it gives "en".
    if (chosen && !chosen->isEmpty() && isSupportedLanguage(*chosen)) return languageOfLocaleName(*chosen);
    if (isSupportedLanguage(systemLocaleName)) return languageOfLocaleName(systemLocaleName);
    return supportedLanguages().first();
}

QString appLanguageCode(const QString& localeName) { return appLanguageCodeOrNull(localeName).value_or("vi"); }

std::optional<QString> appLanguageCodeOrNull(const QString& localeName) {
    const QString code = languageOfLocaleName(localeName);
    // This list is separate from supportedLanguages(): "zh_CN" gives "zh" here, while
    // isSupportedLanguage is false for it.
    if (code == QLatin1String("vi") || code == QLatin1String("en") || code == QLatin1String("zh")) return code;
    return std::nullopt;
}

LocaleNotifier::LocaleNotifier(std::shared_ptr<TextSettings> store, std::optional<QString> initial, QObject* parent)
    : QObject(parent), store_(std::move(store)), locale_(std::move(initial)) {
    if (!locale_) load();
}

void LocaleNotifier::load() {
    if (!store_) return;
    const auto stored = store_->getString(QStringLiteral("settings.locale"));
    // A missing or empty entry leaves locale_ untouched and sends no signal.
    if (stored && !stored->isEmpty()) {
        locale_ = *stored;
        emit changed();
    }
}

void LocaleNotifier::setLocale(std::optional<QString> locale) {
    // Empty text means no choice, so going from none to "" is not a change.
    if (locale && locale->isEmpty()) locale.reset();
    const bool differs = locale != locale_;
    locale_ = locale;
    if (differs) emit changed();
    // Written even when nothing changed. locale_ keeps the name as given, but the store gets only
    // the code: "en_GB" is saved as "en" and loads as "en" next time.
    if (store_)
        store_->setString(QStringLiteral("settings.locale"),
                          locale ? canonicalLanguageCode(languageOfLocaleName(*locale)) : QString());
}

}  // namespace pelvaro

#include "moc_localization.cpp"
