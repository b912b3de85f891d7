// The location parser and the text repair of the router: the input as
// UTF-8 and as raw UTF-16 code units (unpaired surrogates included).

#include <QVariantMap>

#include "shell/route_table.h"
#include "support/fuzz_support.h"

using namespace pelvaro;
using pelvaro::fuzz::show;

namespace {

// The repair works code unit for code unit: a lone 0xD800 must become exactly one other unit, a
// second pass must change nothing, and text that was already valid must come back as it was.
void checkRepair(const QString& text) {
    const QString repaired = repairUtf16(text);
    FUZZ_CHECK(repaired.size() == text.size(), "repair changed the length of " + show(text));
    FUZZ_CHECK(QStringView(repaired).isValidUtf16(), "repair left a lone surrogate in " + show(text));
    FUZZ_CHECK(repairUtf16(repaired) == repaired, "repair is not stable on " + show(text));
    if (QStringView(text).isValidUtf16()) FUZZ_CHECK(repaired == text, "repair changed valid " + show(text));
}

// The location of a state, each decoded part encoded once again.
QString rebuilt(const NavigationState& state) {
    // SkipEmptyParts drops the empty part before the leading slash, so the pattern "/" gives no
    // segments and the result is built from the slash alone. mid(1) takes the colon off a
    // parameter's name before the lookup in pathParams.
    QStringList segments;
    for (const QString& segment : state.pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments.append(segment.startsWith(QLatin1Char(':'))
                            ? encodeLocationComponent(state.pathParams.value(segment.mid(1)))
                            : segment);
    return buildLocation(QLatin1Char('/') + segments.join(QLatin1Char('/')), state.query);
}

void checkLocation(const QString& location) {
    // The map travels beside the location text, so the rebuilt location lacks it and it is not
    // compared below.
    const auto state = navigationStateFor(location, QVariantMap{{"flipped", true}, {"moves", QStringList{"e2e4"}}});
    // Cutting at the first '#' and then at the first '?' leaves the bare path: "/a?x=1#b" gives
    // "/a".
    const auto match = matchRoute(location.section(QLatin1Char('#'), 0, 0).section(QLatin1Char('?'), 0, 0));
    if (!state) return;
    FUZZ_CHECK(state->location == location, "location not kept");
    FUZZ_CHECK(state->path.startsWith(QLatin1Char('/')), "path without a leading slash from " + show(location));
    FUZZ_CHECK(match && appRoutes().at(match->index).pattern == state->pattern,
               "parser and matcher disagree on " + show(location));

    // A location that parses builds the same location again.
    const QString again = rebuilt(*state);
    // The parsed parts are compared, not the two texts: only path and query are rebuilt, so a
    // fragment is gone and escapes may be spelled differently.
    const auto reread = navigationStateFor(again);
    FUZZ_CHECK(reread.has_value(), "rebuilt " + show(again) + " does not parse (from " + show(location) + ")");
    FUZZ_CHECK(reread->pattern == state->pattern, "rebuilt " + show(again) + " is another route");
    FUZZ_CHECK(reread->path == state->path, "rebuilt " + show(again) + " has another path");
    FUZZ_CHECK(reread->pathParams == state->pathParams, "rebuilt " + show(again) + " has other parameters");
    FUZZ_CHECK(reread->query == state->query, "rebuilt " + show(again) + " has another query");

    // The screens' inputs read from it without trouble.
    (void)onlineGameArgs(*state);
    (void)createPlayArgs(*state);
    (void)analyticArgs(*state);
    (void)puzzleArgs(*state);
    (void)collectionGamesArgs(*state);
    (void)spectatorRoomId(*state);
    (void)collectionsCategory(*state);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    const std::string_view bytes = fuzz::text(data, size);
    const QString utf8 = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const QString utf16 = fuzz::utf16Of(bytes);
    checkRepair(utf16);
    checkRepair(utf8);
    checkLocation(utf8);
    checkLocation(utf16);
    // A state's path has to start with a slash, so the added one gives inputs that lack it a
    // chance to match a route.
    checkLocation(QLatin1Char('/') + utf8);
    // A value goes into a location and comes back unchanged.
    const QString value = repairUtf16(utf16);
    // A lone surrogate has no UTF-8 form to percent-encode, so the value is repaired before it
    // goes into the query; only then can it be expected back unchanged.
    const auto state = navigationStateFor(buildLocation(QStringLiteral("/analytic/xiangqi"), {{"fen", value}}));
    FUZZ_CHECK(state && state->queryValue(QStringLiteral("fen")) == value, "query value changed: " + show(value));
    return 0;
}
