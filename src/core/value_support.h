#pragma once

// Equality, hashing, copy-with and text forms of the app's immutable value
// classes. A record-style class lists its fields once:
//
//   struct CustomVariation {
//       QString tag;
//       QStringList moves;
//       int moveIndex = 0;
//       PELVARO_VALUE(CustomVariation, tag, moves, moveIndex)
//   };
//
// which gives ==/!= over every field (lists element by element, maps by key and
// value), qHash and std::hash agreeing with it, and toString() printing
// "CustomVariation(tag: …, moves: [e2e4, …], moveIndex: 3)".
// Hand-written classes (equality over some fields only) use hashValues() and
// ValueText directly. copyWith(value, [](auto& v) { v.tag = "x"; }) keeps every
// field not assigned.

#include "core/enums.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pelvaro {

// ---------------------------------------------------------------- text forms

template <class T>
QString valueText(const T& value);

namespace value_detail {

template <class T>
concept HasToString = requires(const T& v) {
    { v.toString() } -> std::convertible_to<QString>;
};

// A JSON value (nlohmann's basic_json) carried in a record, printed as its JSON text.
template <class T>
concept JsonLike = requires(const T& v) {
    { v.dump() } -> std::convertible_to<std::string>;
    { v.is_object() } -> std::convertible_to<bool>;
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
concept SequenceOf = requires(const T& v) {
    v.begin();
    v.end();
    typename T::value_type;
};

template <class T>
concept MapLike = requires(const T& v) {
    typename T::key_type;
    typename T::mapped_type;
};

template <class T>
QString joinItems(const T& items) {
    QStringList parts;
    for (const auto& item : items) parts << valueText(item);
    return parts.join(QStringLiteral(", "));
}

}  // namespace value_detail

// Text of one field as it appears in a text form: texts as they are, numbers and
// booleans as written, enumerations as "Type.value", none as "null", lists as
// "[a, b]", maps as "{k: v}", nested values by their own text form.
template <class T>
QString valueText(const T& value) {
    using namespace value_detail;
    if constexpr (std::is_same_v<T, QString>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return QString::fromStdString(value);
    } else if constexpr (std::is_convertible_v<T, const char*>) {
        return QString::fromUtf8(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (AppEnum<T>) {
        return enumText(value);
    } else if constexpr (std::is_integral_v<T>) {
        return QString::number(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return QString::number(value, 'g', 17);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        if (!value.isValid()) return QStringLiteral("null");
        QString text = value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        if (value.timeSpec() == Qt::UTC) text += u'Z';
        return text;
    } else if constexpr (IsOptional<T>::value) {
        return value ? valueText(*value) : QStringLiteral("null");
    } else if constexpr (JsonLike<T>) {
        return QString::fromStdString(value.dump());
    } else if constexpr (HasToString<T>) {
        return value.toString();
    } else if constexpr (MapLike<T>) {
        QStringList parts;
        if constexpr (requires { value.keyValueBegin(); }) {
            for (auto it = value.keyValueBegin(); it != value.keyValueEnd(); ++it)
                parts << valueText(it->first) + QStringLiteral(": ") + valueText(it->second);
        } else {
            for (const auto& [k, v] : value) parts << valueText(k) + QStringLiteral(": ") + valueText(v);
        }
        return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    } else if constexpr (SequenceOf<T>) {
        return u'[' + joinItems(value) + u']';
    } else {
        static_assert(sizeof(T) == 0, "no text form for this field type");
        return {};
    }
}

// Builds "ClassName(field: value, …)".
class ValueText {
public:
    explicit ValueText(QString className) : text_(std::move(className) + u'(') {}
    template <class T>
    ValueText& field(const char* name, const T& value) {
        if (!first_) text_ += QStringLiteral(", ");
        first_ = false;
        text_ += QString::fromLatin1(name) + QStringLiteral(": ") + valueText(value);
        return *this;
    }
    QString str() const { return text_ + u')'; }
    operator QString() const { return str(); }

private:
    QString text_;
    bool first_ = true;
};

// ---------------------------------------------------------------- hashing

inline size_t hashCombine(size_t seed, size_t value) {
    // 64-bit mix (splitmix64 finaliser) so that field order matters.
    quint64 x = static_cast<quint64>(seed) ^ (static_cast<quint64>(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return static_cast<size_t>(x);
}

template <class T>
size_t hashValue(const T& value);

namespace value_detail {

template <class T>
concept HasHashMember = requires(const T& v) {
    { v.hash() } -> std::convertible_to<size_t>;
};

template <class T>
struct IsUnorderedSet : std::false_type {};
template <class T>
struct IsUnorderedSet<QSet<T>> : std::true_type {};
template <class T, class H, class Eq, class A>
struct IsUnorderedSet<std::unordered_set<T, H, Eq, A>> : std::true_type {};

template <class T>
struct IsUnorderedMap : std::false_type {};
template <class K, class V>
struct IsUnorderedMap<QHash<K, V>> : std::true_type {};
template <class K, class V, class H, class Eq, class A>
struct IsUnorderedMap<std::unordered_map<K, V, H, Eq, A>> : std::true_type {};

}  // namespace value_detail

// A hash that agrees with the value's equality: lists by their elements in
// order, ordered maps by their entries, sets and hash maps independent of order.
template <class T>
size_t hashValue(const T& value) {
    using namespace value_detail;
    if constexpr (HasHashMember<T>) {
        return value.hash();
    } else if constexpr (std::is_same_v<T, QString>) {
        return qHash(value);
    } else if constexpr (AppEnum<T>) {
        return std::hash<int>()(static_cast<int>(value));
    } else if constexpr (std::is_arithmetic_v<T>) {
        if constexpr (std::is_floating_point_v<T>) {
            if (value == 0) return 0;  // 0.0 == -0.0
        }
        return std::hash<T>()(value);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return value.isValid() ? hashCombine(std::hash<qint64>()(value.toMSecsSinceEpoch()), value.timeSpec()) : 0;
    } else if constexpr (IsOptional<T>::value) {
        return value ? hashCombine(1, hashValue(*value)) : 0;
    } else if constexpr (JsonLike<T>) {
        return std::hash<T>()(value);
    } else if constexpr (IsUnorderedSet<T>::value) {
        size_t sum = 0;
        for (const auto& item : value) sum += hashValue(item);
        return hashCombine(value.size(), sum);
    } else if constexpr (IsUnorderedMap<T>::value) {
        size_t sum = 0;
        if constexpr (requires { value.keyValueBegin(); }) {
            for (auto it = value.keyValueBegin(); it != value.keyValueEnd(); ++it)
                sum += hashCombine(hashValue(it->first), hashValue(it->second));
        } else {
            for (const auto& [k, v] : value) sum += hashCombine(hashValue(k), hashValue(v));
        }
        return hashCombine(value.size(), sum);
    } else if constexpr (MapLike<T>) {
        size_t seed = value.size();
        if constexpr (requires { value.keyValueBegin(); }) {
            for (auto it = value.keyValueBegin(); it != value.keyValueEnd(); ++it)
                seed = hashCombine(hashCombine(seed, hashValue(it->first)), hashValue(it->second));
        } else {
            for (const auto& [k, v] : value) seed = hashCombine(hashCombine(seed, hashValue(k)), hashValue(v));
        }
        return seed;
    } else if constexpr (SequenceOf<T>) {
        size_t seed = static_cast<size_t>(std::size(value));
        for (const auto& item : value) seed = hashCombine(seed, hashValue(item));
        return seed;
    } else {
        return std::hash<T>()(value);
    }
}

// One combined hash over several fields, in order.
template <class... Ts>
size_t hashValues(const Ts&... values) {
    size_t seed = 0x51ed270b;
    ((seed = hashCombine(seed, hashValue(values))), ...);
    return seed;
}

// A copy of the value with the changes the mutator makes; other fields are kept.
template <class T, class F>
T copyWith(T value, F&& mutate) {
    mutate(value);
    return value;
}

// ------------------------------------------------------- record-style macro

namespace value_detail {

constexpr std::size_t countFields(std::string_view list) { return enum_detail::countNames(list); }

template <std::size_t N>
constexpr std::array<std::string_view, N> fieldNames(std::string_view list) {
    return enum_detail::splitNames<N>(list);
}

template <class Tuple, std::size_t N, std::size_t... I>
QString recordText(std::string_view className, const std::array<std::string_view, N>& names, const Tuple& fields,
                   std::index_sequence<I...>) {
    ValueText text(QString::fromLatin1(className.data(), static_cast<qsizetype>(className.size())));
    (text.field(std::string(names[I]).c_str(), std::get<I>(fields)), ...);
    return text.str();
}

}  // namespace value_detail

}  // namespace pelvaro

// Record style: every field takes part in equality, hash and text form, and the
// class's own type enters the hash (so records of two classes with equal fields
// hash apart).
#define PELVARO_VALUE(Class, ...)                                                                            \
    auto pelvaroFields() const { return std::tie(__VA_ARGS__); }                                             \
    bool operator==(const Class& other) const { return pelvaroFields() == other.pelvaroFields(); }          \
    bool operator!=(const Class& other) const { return !(*this == other); }                                \
    size_t hash() const {                                                                                    \
        return std::apply(                                                                                   \
            [](const auto&... f) { return ::pelvaro::hashValues(QStringLiteral(#Class), f...); }, pelvaroFields()); \
    }                                                                                                        \
    QString toString() const {                                                                               \
        static constexpr auto names = ::pelvaro::value_detail::fieldNames<::pelvaro::value_detail::countFields( \
            #__VA_ARGS__)>(#__VA_ARGS__);                                                                    \
        return ::pelvaro::value_detail::recordText(#Class, names, pelvaroFields(),                           \
                                                   std::make_index_sequence<names.size()>());               \
    }                                                                                                        \
    [[maybe_unused]] friend size_t qHash(const Class& pelvaroValue, size_t seed = 0) { return ::pelvaro::hashCombine(seed, pelvaroValue.hash()); }

// std::hash for a value class (use at namespace scope, outside namespace pelvaro).
#define PELVARO_STD_HASH(Class)                                                  \
    template <>                                                                  \
    struct std::hash<Class> {                                                    \
        size_t operator()(const Class& value) const noexcept { return value.hash(); } \
    };
