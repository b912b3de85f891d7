// Deep links: the link text as the operating system hands it over, through
// the service's mapping (with its log records) to a location the router can
// go to.

#include <QSet>
#include <QUrlQuery>

#include "core/structured_logger.h"
#include "shell/deep_link_service.h"
#include "shell/route_table.h"
#include "support/fuzz_support.h"

using namespace pelvaro;
using pelvaro::fuzz::show;

namespace {

// The only query keys a mapping writes: a value taken from the link can never
// add another.
const QSet<QString> kKeys = {"puzzleId", "fen", "mode", "title", "game", "homeTab", "communityTab"};

void checkLocation(const QString& location, const QString& link) {
    FUZZ_CHECK(location.startsWith(QLatin1Char('/')), "location " + show(location) + " from " + show(link));
    FUZZ_CHECK(!location.contains(QLatin1Char('#')), "a fragment in " + show(location) + " from " + show(link));
    const QString nearest = nearestExistingLocation(location);
    const auto state = navigationStateFor(nearest);
    FUZZ_CHECK(state.has_value(), "no screen for " + show(nearest) + " from " + show(link));
    int items = 0;
    for (const auto& [key, value] : state->query) {
        FUZZ_CHECK(kKeys.contains(key), "link added the query key " + show(key) + " via " + show(link));
        ++items;
    }
    FUZZ_CHECK(items <= 2, "more query items than a mapping writes in " + show(location));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    static const auto logger = std::make_shared<StructuredLogger>(QStringLiteral("DeepLink"));
    const std::string_view bytes = fuzz::text(data, size);
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    DeepLinkService service(nullptr, [] { return nullptr; });
    service.setLogSink(deepLinkLogSink(logger));
    for (const QUrl& link : {QUrl(text), QUrl(text, QUrl::StrictMode),
                             QUrl::fromEncoded(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())))}) {
        const auto location = service.resolve(link);
        if (location) checkLocation(*location, text);
        const auto direct = resolveDeepLink(link);
        FUZZ_CHECK(direct == location, "service and mapping disagree on " + show(text));
    }
    return 0;
}
