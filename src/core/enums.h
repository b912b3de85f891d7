#pragma once

// App-wide enumerations. Declare one with
//
//   PELVARO_ENUM(WsStatus, connecting, connected, reconnecting, disconnected, authError)
//
// (inside a class: PELVARO_NESTED_ENUM). Every such enumeration then has
//   enumName(v)   the bare value name ("connected"), written into stored and sent data
//   enumIndex(v)  the position in declaration order
//   enumText(v)   the text form "WsStatus.connected" used in log lines
//   enumValues<E>()                 all values in declaration order
//   enumFromName<E>(text, fallback) exact, case-sensitive match, else the fallback
//   enumTryFromName<E>(text)        the same, none when nothing matches
// Values are declared without initialisers, so index and declaration order agree.

#include <QDebug>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace pelvaro::enum_detail {

constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

constexpr std::size_t countNames(std::string_view list) {
    std::size_t n = 1;
    for (char c : list)
        if (c == ',') ++n;
    return n;
}

constexpr bool hasInitialiser(std::string_view list) { return list.find('=') != std::string_view::npos; }

template <std::size_t N>
constexpr std::array<std::string_view, N> splitNames(std::string_view list) {
    std::array<std::string_view, N> names{};
    std::size_t index = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= list.size(); ++i) {
        if (i == list.size() || list[i] == ',') {
            std::size_t b = start, e = i;
            while (b < e && isSpace(list[b])) ++b;
            while (e > b && isSpace(list[e - 1])) --e;
            if (index < N) names[index++] = list.substr(b, e - b);
            start = i + 1;
        }
    }
    return names;
}

template <class E, std::size_t N>
struct Info {
    std::string_view typeName;
    std::array<std::string_view, N> names;
    static constexpr std::size_t size = N;
};

template <class E, std::size_t N>
constexpr Info<E, N> makeInfo(std::string_view typeName, std::string_view list) {
    return Info<E, N>{typeName, splitNames<N>(list)};
}

}  // namespace pelvaro::enum_detail

#define PELVARO_ENUM_INFO_(Prefix, Name, ...)                                                                 \
    static_assert(!::pelvaro::enum_detail::hasInitialiser(#__VA_ARGS__), #Name ": values take no initialisers"); \
    [[maybe_unused]] Prefix constexpr auto pelvaroEnumInfo(Name) {                                            \
        return ::pelvaro::enum_detail::makeInfo<Name, ::pelvaro::enum_detail::countNames(#__VA_ARGS__)>(     \
            #Name, #__VA_ARGS__);                                                                              \
    }

#define PELVARO_ENUM(Name, ...)     \
    enum class Name { __VA_ARGS__ }; \
    PELVARO_ENUM_INFO_(inline, Name, __VA_ARGS__)

#define PELVARO_NESTED_ENUM(Name, ...) \
    enum class Name { __VA_ARGS__ };    \
    PELVARO_ENUM_INFO_(friend, Name, __VA_ARGS__)

namespace pelvaro {

template <class E>
concept AppEnum = std::is_enum_v<E> && requires(E e) { pelvaroEnumInfo(e); };

template <AppEnum E>
constexpr auto enumInfo() {
    return pelvaroEnumInfo(E{});
}

template <AppEnum E>
constexpr std::size_t enumCount() {
    return decltype(enumInfo<E>())::size;
}

template <AppEnum E>
constexpr int enumIndex(E value) {
    return static_cast<int>(value);
}

template <AppEnum E>
constexpr std::string_view enumNameView(E value) {
    constexpr auto info = enumInfo<E>();
    const auto i = static_cast<std::size_t>(value);
    return i < info.names.size() ? info.names[i] : std::string_view();
}

template <AppEnum E>
QString enumName(E value) {
    const auto name = enumNameView(value);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

template <AppEnum E>
QString enumText(E value) {
    constexpr auto info = enumInfo<E>();
    return QString::fromLatin1(info.typeName.data(), static_cast<qsizetype>(info.typeName.size())) + u'.' +
           enumName(value);
}

template <AppEnum E>
constexpr std::array<E, enumCount<E>()> enumValues() {
    std::array<E, enumCount<E>()> values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<E>(i);
    return values;
}

template <AppEnum E>
std::optional<E> enumTryFromName(QStringView text) {
    for (E value : enumValues<E>()) {
        const auto name = enumNameView(value);
        if (text == QLatin1String(name.data(), static_cast<qsizetype>(name.size()))) return value;
    }
    return std::nullopt;
}

template <AppEnum E>
std::optional<E> enumTryFromName(const QString& text) {
    return enumTryFromName<E>(QStringView(text));
}

template <AppEnum E>
E enumFromName(QStringView text, E fallback) {
    return enumTryFromName<E>(text).value_or(fallback);
}

template <AppEnum E>
E enumFromName(const QString& text, E fallback) {
    return enumTryFromName<E>(QStringView(text)).value_or(fallback);
}

// The value at a position, none outside the declared range.
template <AppEnum E>
std::optional<E> enumFromIndex(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= enumCount<E>()) return std::nullopt;
    return static_cast<E>(index);
}

// The game and the time class of a rating; shared by accounts, home and play.
PELVARO_ENUM(GameKind, xiangqi, xiangqi_hidden, chess)
PELVARO_ENUM(TimeType, bullet, blitz, rapid, classical)

template <AppEnum E>
QDebug operator<<(QDebug debug, E value) {
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << enumText(value);
    return debug;
}

}  // namespace pelvaro
