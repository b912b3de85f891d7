#pragma once

// The country list the pickers offer (assets/data/countries.json), the guess of
// the device's country that pre-fills the guest and registration forms, and the
// searchable picker sheet.

#include "core/provider_container.h"
#include "core/value_support.h"

#include <nlohmann/json_fwd.hpp>

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QStandardItemModel;

namespace pelvaro {

struct Country {
    QString code;  // two letters, upper case
    QString name;
    QString nameVi;  // "name_vi", empty when the entry has none

    // The name a screen shows: the Vietnamese one on Vietnamese screens when there is one.
    QString shownName(bool vietnamese) const { return vietnamese && !nameVi.isEmpty() ? nameVi : name; }

    // Throws std::invalid_argument when the value is no object or a field is no text.
    static Country fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
    PELVARO_VALUE(Country, code, name, nameVi)
};

// The country a form holds.
struct SimpleCountry {
    QString code;
    QString name;
    static SimpleCountry fallback() { return {QStringLiteral("VN"), QStringLiteral("Vietnam")}; }
    PELVARO_VALUE(SimpleCountry, code, name)
};

// The name of a form's country as a screen shows it: the list's name in the app's language (the form
// holds the English one); the form's own when the list has no such code.
QString shownCountryName(ProviderContainer& container, const SimpleCountry& country, bool vietnamese);

// The fixed language-to-country table (71 languages); none for others.
std::optional<QString> languageToCountry(const QString& languageCode);

// The asset's text read as the list, sorted by name in plain text order. Never
// throws: a text that is no JSON array logs "countries.json parse error: …",
// any other problem "countries.json load error: …", and both give an empty list.
QList<Country> parseCountries(const QByteArray& text);
// parseCountries of the bundled asset (a missing file is a load error).
QList<Country> loadCountriesAsset();

// The list, read once per container.
extern const FutureProvider<QList<Country>> countriesProvider;

class DeviceCountryService {
public:
    // The platform's locale name as the user set it: LC_ALL, LC_MESSAGES or
    // LANG on Unix ("vi_VN.UTF-8"), the user locale name on Windows.
    static QString platformLocaleName();
    // The region of the locale name when it has one, else the table's country
    // of its language, else "US".
    static QString detect(const QString& localeName);
    static QString detect() { return detect(platformLocaleName()); }
};

// The entry whose code is `code`, else the first of the list; none for an empty list.
std::optional<SimpleCountry> chooseDefaultCountry(const QList<Country>& countries, const QString& code);

// The default of the forms (the device's country in the list); none when the list is empty.
extern const FutureProvider<std::optional<SimpleCountry>> defaultCountryProvider;

// Calls `done` once with the default-country value (none when it failed) while
// `context` lives; right away when it is already known.
void whenDefaultCountryKnown(ProviderContainer& container, QObject* context,
                             std::function<void(std::optional<SimpleCountry>, bool failed)> done);

// The list as a screen lists it: English screens keep the list's order; Vietnamese ones order the
// Vietnamese names by Vietnamese collation ("Ấn Độ" beside "Anh", not after "Zambia").
QList<Country> countriesInShownOrder(QList<Country> countries, bool vietnamese);

// The picker's filter: the query trimmed; a country shows when the name the screen shows, else its
// code, contains it, case and diacritics aside ("viet" finds "Việt Nam"); the list keeps its order.
QList<Country> filterCountries(const QList<Country>& countries, const QString& query, bool vietnamese = false);

// The picker's content: title, search field, the rows and the empty text.
class CountryPicker : public QWidget {
    Q_OBJECT
public:
    // Its texts in `vietnamese`, or the app's language when none is given;
    // either way it follows a language switch while it shows.
    explicit CountryPicker(ProviderContainer& container, QWidget* parent = nullptr,
                           std::optional<bool> vietnamese = std::nullopt);
    bool vietnamese() const { return vi_; }
    QString title() const;

    QLineEdit* searchField() const { return search_; }
    const QList<Country>& shownCountries() const { return shown_; }
    // What an empty list shows (hidden while rows are shown).
    QLabel* emptyLabel() const { return empty_; }
    QListView* list() const { return list_; }
    void choose(int row);
    // Dark wood or light parchment, after the container's theme (followed live).
    bool isDarkLook() const { return dark_; }

    QSize sizeHint() const override;

signals:
    void picked(const pelvaro::SimpleCountry& country);
    void retranslated();
    void restyled();

private:
    void setCountries(const AsyncValue<QList<Country>>& value);
    void refilter();
    void retranslate();
    void restyle();

    ProviderContainer& container_;
    QLineEdit* search_;
    QListView* list_;
    QStandardItemModel* model_;
    QLabel* empty_;
    QLabel* status_;
    QList<Country> all_;
    QList<Country> shown_;
    const void* table_ = nullptr;
    bool vi_ = true;
    bool dark_ = true;
};

// Shows the picker as a bottom sheet three quarters of the window high over
// `context`; `done` gets the choice, or none when the sheet was closed. The
// returned picker lives until the sheet closes.
CountryPicker* openCountryPicker(ProviderContainer& container, QWidget* context,
                                 std::function<void(std::optional<SimpleCountry>)> done,
                                 std::optional<bool> vietnamese = std::nullopt);

}  // namespace pelvaro
