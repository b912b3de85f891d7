/*
 * Reads the bundled country asset into a sorted list, guesses a default country from the
 * platform's locale and shows a searchable picker sheet. The asset's text passes through
 * parseCountries into countriesProvider, which feeds both the default-country guess and the
 * picker. Inside the picker a change of list, language or look ends in setCountries, then refilter
 * once a list is there; refilter fills the shown list and the row model together, so a row number
 * identifies a country. The choice leaves the sheet as the modal layer's close result and is
 * unpacked again for the caller's callback.
 */
#include "account/countries.h"

#include "account/sign_in_forms.h"
#include "core/app_localizations.h"
#include "core/asset_paths.h"
#include "core/json_reader.h"
#include "core/localization.h"
#include "core/scaling.h"
#include "core/structured_logger.h"
#include "core/text_translator.h"
#include "core/theme_controller.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QHash>
#include <QHBoxLayout>
#include <QPushButton>
#include <QAction>
#include <QCollator>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace pelvaro {

namespace {

// Set once during static initialisation, so this gold stays the same across theme switches; the
// colours that differ between the looks come from sheetLook at paint time.
const QColor kGold = fixedRole(ThemeToken::gold);


// Marks a problem with the text as a whole, as opposed to one bad entry. It derives from
// std::exception, so its handler has to stand before the general one or it would never be reached.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

// The code is upper-cased here because later lookups compare codes exactly: an entry written "vn"
// still matches the "VN" that detect or the language table gives.
Country Country::fromJson(const Json& json) {
    if (!json.is_object()) throw std::invalid_argument("country entry is not an object");
    // The code and the name are required, while a missing name_vi becomes an empty string, which
    // shownName takes as a sign to use the plain name.
    return {strictjson::requiredText(json, {"code"}).toUpper(), strictjson::requiredText(json, {"name"}),
            strictjson::text(json, {"name_vi"}).value_or(QString())};
}

Json Country::toJson() const {
    Json j{{"code", code.toStdString()}, {"name", name.toStdString()}};
    // Left out when empty, so an entry without a Vietnamese name is written back without the key
    // and reads in again as the same value.
    if (!nameVi.isEmpty()) j["name_vi"] = nameVi.toStdString();
    return j;
}

// The table is built on the first call and kept for later ones. Its keys are lower case and the
// argument is lowered before the lookup, so "VI" and "vi" both give "VN"; a language outside the
// table, or an empty code, gives none.
std::optional<QString> languageToCountry(const QString& languageCode) {
    static const QHash<QString, QString> table = [] {
        const char* pairs[][2] = {
            {"en", "US"}, {"vi", "VN"}, {"zh", "CN"}, {"ja", "JP"}, {"ko", "KR"}, {"de", "DE"}, {"fr", "FR"},
            {"es", "ES"}, {"it", "IT"}, {"pt", "BR"}, {"ru", "RU"}, {"ar", "SA"}, {"hi", "IN"}, {"th", "TH"},
            {"id", "ID"}, {"ms", "MY"}, {"tl", "PH"}, {"tr", "TR"}, {"pl", "PL"}, {"nl", "NL"}, {"sv", "SE"},
            {"da", "DK"}, {"no", "NO"}, {"fi", "FI"}, {"hu", "HU"}, {"cs", "CZ"}, {"sk", "SK"}, {"ro", "RO"},
            {"bg", "BG"}, {"hr", "HR"}, {"sl", "SI"}, {"et", "EE"}, {"lv", "LV"}, {"lt", "LT"}, {"uk", "UA"},
            {"be", "BY"}, {"kk", "KZ"}, {"uz", "UZ"}, {"ky", "KG"}, {"tg", "TJ"}, {"mn", "MN"}, {"ka", "GE"},
            {"hy", "AM"}, {"az", "AZ"}, {"he", "IL"}, {"fa", "IR"}, {"ur", "PK"}, {"bn", "BD"}, {"si", "LK"},
            {"my", "MM"}, {"km", "KH"}, {"lo", "LA"}, {"ne", "NP"}, {"dz", "BT"}, {"bo", "CN"}, {"ug", "CN"},
            {"yi", "IL"}, {"cy", "GB"}, {"ga", "IE"}, {"mt", "MT"}, {"eu", "ES"}, {"ca", "ES"}, {"gl", "ES"},
            {"is", "IS"}, {"fo", "FO"}, {"sq", "AL"}, {"mk", "MK"}, {"sr", "RS"}, {"bs", "BA"}, {"me", "ME"},
            {"el", "GR"}};
        QHash<QString, QString> t;
        for (const auto& pair : pairs) t.insert(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
        return t;
    }();
    const auto it = table.find(languageCode.toLower());
    if (it == table.end()) return std::nullopt;
    return *it;
}

// The inner try turns a JSON syntax failure into a FormatError, so that it shares the "parse
// error" message with a top level that is no array. Whatever else is thrown, such as a bad entry,
// is logged as a "load error".
QList<Country> parseCountries(const QByteArray& text) {
    try {
        Json json;
        try {
            json = readJson(text);
        } catch (const JsonFormatError& e) {
            throw FormatError(e.what());
        }
        if (!json.is_array()) throw FormatError("countries.json must be a JSON array");
        QList<Country> list;
        list.reserve(qsizetype(json.size()));
        // One bad entry throws out of the loop and costs the whole list, not just that entry: with
        // 200 good entries and one that lacks a name the result is still empty.
        for (const auto& element : json) list.append(Country::fromJson(element));
        // Plain text order (code units), not the locale's collation.
        std::stable_sort(list.begin(), list.end(),
                         [](const Country& a, const Country& b) { return a.name.compare(b.name) < 0; });
        return list;
    } catch (const FormatError& e) {
        consolePrint(QStringLiteral("countries.json parse error: ") + QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        consolePrint(QStringLiteral("countries.json load error: ") + QString::fromUtf8(e.what()));
    }
    // Both handlers end here after logging, so a caller can't tell a failed read from an asset
    // that holds an empty array.
    return {};
}

// Opens, reads and parses on the calling thread; a file that can't be opened is logged with its
// path and the system's reason.
QList<Country> loadCountriesAsset() {
    QFile file(assetPath(QStringLiteral("data/countries.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        consolePrint(QStringLiteral("countries.json load error: cannot open ") + file.fileName() + QStringLiteral(": ") +
                     file.errorString());
        return {};
    }
    return parseCountries(file.readAll());
}

// The future is already finished when it is handed over, because the asset is read inside this
// function. A broken asset arrives as a value holding an empty list, not as an error, so the
// picker then shows its empty text.
const FutureProvider<QList<Country>> countriesProvider{
    "countriesProvider", [](Ref&) { return QtFuture::makeReadyFuture(loadCountriesAsset()); }};

QString DeviceCountryService::platformLocaleName() {
#ifdef Q_OS_WIN
    return QLocale::system().name();
#else
    // The order matters: the first variable that isn't empty wins, so LC_ALL overrides
    // LC_MESSAGES, which overrides LANG. One that is set but empty counts as unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty()) return value;
    }
    return {};
#endif
}

// Works in three steps: the region in the name, then the table's country for the language, then
// "US". For example "zh-Hant-TW" splits into zh, Hant and TW; Hant is passed over for its length
// and TW is returned, while a bare "ja" has no region and gives "JP" through the table.
QString DeviceCountryService::detect(const QString& localeName) {
    // "vi_VN.UTF-8@euro" -> "vi", "VN"; "C" and "POSIX" name no language.
    QString name = localeName.section(u'.', 0, 0).section(u'@', 0, 0);
    // Hyphens become underscores so that "vi-VN" and "vi_VN" split alike.
    name.replace(u'-', u'_');
    const QStringList parts = name.split(u'_', Qt::SkipEmptyParts);
    QString language = parts.value(0).toLower();
    if (language == QLatin1String("c") || language == QLatin1String("posix")) language.clear();
    language = canonicalLanguageCode(language);
    QString region;
    // Starts after the language, which often has two letters itself and would pass for a region:
    // with "vi_VN" a start at 0 would return "VI". The first two-letter part wins and later ones
    // are not looked at.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString part = parts[i];
        if (part.size() == 2 && part[0].isLetter() && part[1].isLetter()) {
            region = part.toUpper();
            break;
        }
    }
    consolePrint(QStringLiteral("DeviceCountryService: Detected locale: ") + language + u'_' + region);
    // The region is returned as found, without a check that the country list has it;
    // chooseDefaultCountry deals with a code that is not listed.
    if (!region.isEmpty()) {
        consolePrint(QStringLiteral("DeviceCountryService: Using country code from locale: ") + region);
        return region;
    }
    if (const auto mapped = languageToCountry(language)) {
        consolePrint(QStringLiteral("DeviceCountryService: Mapped language ") + language +
                     QStringLiteral(" to country: ") + *mapped);
        return *mapped;
    }
    consolePrint(QStringLiteral("DeviceCountryService: Fallback to default country: US"));
    return QStringLiteral("US");
}

// Searches the list by exact code on each call. While the list has no value yet, or has no such
// code, the form's own name is returned, so a caller gets a usable text at any time.
QString shownCountryName(ProviderContainer& container, const SimpleCountry& country, bool vietnamese) {
    const auto list = container.read(countriesProvider);
    if (list.hasValue())
        for (const Country& c : list.value())
            if (c.code == country.code) return c.shownName(vietnamese);
    return country.name;
}

std::optional<SimpleCountry> chooseDefaultCountry(const QList<Country>& countries, const QString& code) {
    // Has to come before the fallback below, since taking the first element of an empty list is
    // not allowed.
    if (countries.isEmpty()) return std::nullopt;
    const auto it = std::find_if(countries.begin(), countries.end(), [&](const Country& c) { return c.code == code; });
    // With a list of AF and VN, the code "VN" gives VN and the code "XX" gives AF, the first
    // entry.
    const Country& chosen = it != countries.end() ? *it : countries.first();
    // The form gets the plain name, not the Vietnamese one; shownCountryName finds the translated
    // name by the code when it is displayed.
    return SimpleCountry{chosen.code, chosen.name};
}

const FutureProvider<std::optional<SimpleCountry>> defaultCountryProvider{
    "defaultCountryProvider", [](Ref& ref) {
        consolePrint(QStringLiteral("defaultCountryProvider: Starting detection..."));
        const QString code = DeviceCountryService::detect();
        consolePrint(QStringLiteral("defaultCountryProvider: Detected country code: ") + code);
        const auto list = ref.watch(countriesProvider);
        // A list without a value is treated like an empty one, so the provider then yields a value
        // holding none rather than an error.
        const QList<Country> countries = list.hasValue() ? list.value() : QList<Country>();
        consolePrint(QStringLiteral("defaultCountryProvider: Loaded %1 countries").arg(countries.size()));
        const auto chosen = chooseDefaultCountry(countries, code);
        if (!chosen) {
            consolePrint(QStringLiteral("defaultCountryProvider: No countries available"));
        } else {
            const QString label = chosen->name + QStringLiteral(" (") + chosen->code + u')';
            consolePrint(QStringLiteral("defaultCountryProvider: Selected country: ") + label);
            consolePrint(QStringLiteral("defaultCountryProvider: Returning SimpleCountry: ") + label);
        }
        return QtFuture::makeReadyFuture(chosen);
    }};

// Subscribes first and reads the current value second, so a value that arrives between the two
// isn't missed. When the value is already known, done runs before this function returns. Its
// second argument tells a failed lookup (true) from a list that had no country to offer (false).
void whenDefaultCountryKnown(ProviderContainer& container, QObject* context,
                             std::function<void(std::optional<SimpleCountry>, bool)> done) {
    // Shared on the heap because the listener keeps its own copy of the lambda; a plain captured
    // bool would be separate in each copy, and done could run twice.
    auto fired = std::make_shared<bool>(false);
    auto deliver = [fired, done](const AsyncValue<std::optional<SimpleCountry>>& value) {
        // The flag is set before done is called, so a further notification raised from within done
        // finds it set and returns.
        if (*fired || value.isLoading()) return;
        *fired = true;
        if (value.hasValue())
            done(value.value(), false);
        else
            done(std::nullopt, true);
    };
    container.listen(defaultCountryProvider, context, deliver);
    deliver(container.read(defaultCountryProvider));
}

// Takes the list by value and sorts that copy, so the caller's list keeps its order. Entries
// without a Vietnamese name are placed by their plain name, and names that compare equal stay in
// the order they came in.
QList<Country> countriesInShownOrder(QList<Country> countries, bool vietnamese) {
    if (!vietnamese) return countries;
    QCollator collator(QLocale(QLocale::Vietnamese, QLocale::Vietnam));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(countries.begin(), countries.end(), [&](const Country& a, const Country& b) {
        return collator.compare(a.shownName(true), b.shownName(true)) < 0;
    });
    return countries;
}

QList<Country> filterCountries(const QList<Country>& countries, const QString& query, bool vietnamese) {
    // The query is folded the same way as the names it is compared with, otherwise "Việt" would
    // not match its own folded name. A query of blanks alone trims to nothing and returns the full
    // list.
    const QString q = searchFolded(query.trimmed());
    if (q.isEmpty()) return countries;
    QList<Country> shown;
    for (const auto& c : countries)
        if (searchFolded(c.shownName(vietnamese)).contains(q) || c.code.toLower().contains(q)) shown.append(c);
    return shown;
}

namespace {

// One row: flag, name over code, chevron, a thin divider below.
class CountryRowDelegate : public QStyledItemDelegate {
public:
    // The picker is borrowed, not owned. Its look is asked for at each paint, so a theme switch
    // needs no more than a repaint of the rows.
    explicit CountryRowDelegate(const CountryPicker* picker, QObject* parent) : QStyledItemDelegate(parent), picker_(picker) {}

    // The height has to stay the same for each row, because the view is told that its items are of
    // uniform size.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(200, 60); }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool dark = picker_->isDarkLook();
        const SheetLook look = sheetLook(dark);
        // The code and the missing-flag mark: faded cream on the wood, the muted ink on parchment.
        const QColor faint = dark ? withOpacity(look.ink, 0.6) : look.mutedInk;
        const QRect r = option.rect;
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
            p->fillRect(r, withOpacity(kGold, dark ? 0.12 : 0.18));
        const QString code = index.data(Qt::UserRole).toString();
        const QRect flagBox(r.left() + 12, r.center().y() - 12, 34, 24);
        const auto path = flagAssetPath(code);
        // Asks for 68 by 48 pixels, twice the box, which leaves detail for high-density screens. A
        // code without a flag path and an image that fails to decode both end in the null image
        // that selects the mark below.
        const QImage flag = path ? decodedImage(*path, flagBox.size() * 2) : QImage();
        if (!flag.isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(flagBox, 3, 3);
            p->setClipPath(clip);
            p->drawImage(flagBox, flag);
            // The clip is lifted before the outline is drawn, since it would cut away the outer
            // half of the line; left on, it would also hide the texts that follow.
            p->setClipping(false);
            p->setPen(QPen(withOpacity(look.ink, 0.25), 1));
            p->drawRoundedRect(flagBox, 3, 3);
        } else {
            p->setFont(kitIconFont(22));
            p->setPen(faint);
            p->drawText(flagBox, Qt::AlignCenter, kitIconGlyph(0xe153));
        }
        // Leaves room for the chevron: in a row 400 wide starting at 0 the flag ends at 45, the
        // text runs from 59 for 286 pixels to 344, and the chevron's box starts at 359.
        const QRect textBox(flagBox.right() + 14, r.top() + 8, r.width() - flagBox.width() - 80, r.height() - 16);
        p->setPen(look.ink);
        p->setFont(kitTextFont(15, QFont::DemiBold));
        // The name sits at the foot of the upper half and the code at the top of the lower, so the
        // two stay close together. The eliding measures with the painter's current font, so
        // setFont has to come first.
        p->drawText(textBox.adjusted(0, 0, 0, -textBox.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                    p->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                textBox.width()));
        p->setPen(faint);
        p->setFont(kitTextFont(12));
        p->drawText(textBox.adjusted(0, textBox.height() / 2 + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, code);
        p->setFont(kitIconFont(22));
        p->setPen(dark ? withOpacity(kGold, 0.8) : look.accentInk);
        p->drawText(QRect(r.right() - 40, r.top(), 32, r.height()), Qt::AlignCenter, kitIconGlyph(0xe5cc));
        p->setPen(QPen(withOpacity(dark ? kGold : look.edge, dark ? 0.18 : 0.3), 1));
        // The half pixel puts the one-pixel line on the middle of the row's last pixel line, which
        // keeps it from being smeared over two by antialiasing.
        p->drawLine(QPointF(r.left() + 12, r.bottom() + 0.5), QPointF(r.right() - 12, r.bottom() + 0.5));
        p->restore();
    }

private:
    const CountryPicker* picker_;
};

// The sheet around the picker: a dark (in the light theme a parchment), gold-edged panel with rounded
// corners (24), standing clear of the window's foot, a handle, the title and a close button; three
// quarters of the window high.
class CountryPickerSheet : public QWidget {
public:
    CountryPickerSheet(CountryPicker* picker, std::function<void()> onClose, QWidget* parent = nullptr)
        : QWidget(parent) {
        setObjectName(QStringLiteral("countryPickerSheet"));
        setAttribute(Qt::WA_TranslucentBackground);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 12, 24, 12);
        column->setSpacing(10);
        auto* handle = new QWidget(this);
        handle->setFixedSize(48, 5);
        column->addWidget(handle, 0, Qt::AlignHCenter);
        auto* row = new QHBoxLayout();
        auto* titleLabel = new QLabel(picker->title(), this);
        // The label is the receiver, so the connection ends when the label is destroyed.
        connect(picker, &CountryPicker::retranslated, titleLabel, [titleLabel, picker] { titleLabel->setText(picker->title()); });
        titleLabel->setObjectName(QStringLiteral("countryPickerTitle"));
        titleLabel->setFont(kitTextFont(19, QFont::Bold));
        row->addWidget(titleLabel, 1);
        auto* close = new QPushButton(kitIconGlyph(0xe5cd), this);
        close->setObjectName(QStringLiteral("countryPickerClose"));
        close->setFont(kitIconFont(22));
        close->setCursor(Qt::PointingHandCursor);
        close->setFixedSize(36, 36);
        connect(close, &QPushButton::clicked, this, [onClose] { onClose(); });
        row->addWidget(close);
        column->addLayout(row);
        // Adding the picker to the layout makes it a child of this sheet, so it is destroyed
        // together with it.
        column->addWidget(picker, 1);
        const auto restyle = [this, picker, handle, titleLabel, close] {
            dark_ = picker->isDarkLook();
            const ThemeToken handleTone = dark_ ? ThemeToken::gold : ThemeToken::sheetHandle;
            setSurface(handle, {handleTone, handleTone, std::nullopt, 2, 0.6, 0});
            setInk(titleLabel, ThemeToken::sheetAccentInk);
            const ThemeToken veil = dark_ ? ThemeToken::onScheme : ThemeToken::sheetHandle;
            setInk(close, ThemeToken::sheetInk);
            setSurface(close, {veil, veil, std::nullopt, 18, dark_ ? 0.06 : 0.12, 0});
            update();
        };
        connect(picker, &CountryPicker::restyled, this, restyle);
        // Called once by hand because whatever the picker emitted during its own construction came
        // before the connection above.
        restyle();
    }
    QSize sizeHint() const override {
        const QWidget* w = window();
        const QSize area = w && w != this ? w->size() : QSize(1280, 720);
        // A window of 1000 by 800 gives 760 by 600, one of 600 by 800 gives 600 by 600. Without a
        // surrounding window the size is worked out from 1280 by 720.
        return QSize(std::min(area.width(), 760), int(area.height() * 0.75));
    }
    // The height is the window's share, not what the rows would need.
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Standing on the window's foot (as wide as the window) its foot runs on past it.
        const bool onFoot = window() == this || mapTo(window(), QPoint(0, height())).y() >= window()->height();
        // Inset by 0.75, half the pen's width, so the edge line stays inside the widget. On the
        // window's foot the shape is 24 longer, as much as the corner radius, so the lower corners
        // and the bottom edge fall outside and the sides run straight down.
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, onFoot ? 24 : -0.75);
        const SheetLook look = sheetLook(dark_);
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, look.fill);
        fill.setColorAt(1, look.fillEnd);
        p.setBrush(fill);
        p.setPen(QPen(withOpacity(dark_ ? kGold : look.edge, 0.6), 1.5));
        p.drawRoundedRect(r, 24, 24);
    }

private:
    bool dark_ = true;
};

}  // namespace

// A language passed in sets the first texts; without one the app's language does. The child
// widgets are made before the listeners and the first retranslate, because all of these write to
// them.
CountryPicker::CountryPicker(ProviderContainer& container, QWidget* parent, std::optional<bool> vietnamese)
    : QWidget(parent), container_(container), table_(container.read(appLocalizationsProvider)),
      vi_(vietnamese.value_or(speaksVietnamese(container))) {
    setObjectName(QStringLiteral("countryPicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("countrySearch"));
    addClearButton(search_);
    search_->setMinimumHeight(46);
    search_->setFont(kitTextFont(15));
    addSearchGlyph(search_);
    column->addWidget(search_);

    status_ = new QLabel(this);
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    status_->hide();
    column->addWidget(status_);

    model_ = new QStandardItemModel(this);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("countryList"));
    list_->setModel(model_);
    list_->setItemDelegate(new CountryRowDelegate(this, list_));
    list_->setMouseTracking(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one row and reuse the result for the rest.
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QPalette clear = list_->palette();
    // A transparent base lets the sheet's gradient show through behind the rows.
    clear.setColor(QPalette::Base, Qt::transparent);
    list_->setPalette(clear);
    list_->setMinimumHeight(120);
    useThinScrollBars(list_);
    column->addWidget(list_, 1);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    // Activation covers the Enter key on the current row, which clicked does not report.
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { choose(index.row()); });

    empty_ = new QLabel(this);
    empty_->setObjectName(QStringLiteral("countryEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    // Rich text, because retranslate builds this label from two HTML blocks.
    empty_->setTextFormat(Qt::RichText);
    empty_->hide();
    column->addWidget(empty_, 1);

    connect(search_, &QLineEdit::textChanged, this, [this] { refilter(); });
    container_.listen(countriesProvider, this,
                      [this](const AsyncValue<QList<Country>>& value) { setCountries(value); });
    container_.listen(appLocalizationsProvider, this, [this](const AppLocalizations* const& table) {
        // Compares the table's address with the last one seen, so a notification without a real
        // switch leaves the texts alone. After a switch the app's language replaces the one given
        // to the constructor; a null table keeps the current one.
        if (table == table_) return;
        table_ = table;
        if (table) vi_ = table->isVietnamese();
        retranslate();
    });
    // Fills in the first texts and, by way of setCountries, the first rows.
    retranslate();
    // The picker is made before its sheet has a window: the theme is the container's.
    followLookAndLanguage(this, container_, [this] {
        const ThemeController* theme = container_.read(themeControllerProvider).get();
        const bool dark = theme ? theme->colors().isDark() : true;
        // The property is set by restyle, so it also tells whether that has run yet. dark_ starts
        // as true, and without this test the first call under a dark theme would see no change and
        // leave the fields unstyled.
        if (dark == dark_ && search_->property("authField").isValid()) return;
        dark_ = dark;
        restyle();
    });
}

// Expects dark_ to be up to date. It runs retranslate because the empty text carries its colours
// in its HTML, repaints the rows, and emits last, so a listener that asks isDarkLook finds the
// finished state.
void CountryPicker::restyle() {
    const SheetLook look = sheetLook(dark_);
    search_->setProperty("authField", QStringLiteral("search"));
    // The app's placeholder grey is for its own fields; on the parchment the sheet's ink.
    QPalette palette;
    // In the dark look the palette stays at its defaults, which also clears a parchment
    // placeholder colour left by an earlier light look.
    if (!dark_) palette.setColor(QPalette::PlaceholderText, look.placeholder);
    search_->setPalette(palette);
    setSearchGlyphInk(search_, dark_ ? withOpacity(look.ink, 0.7) : look.mutedInk);
    setClearButtonInk(search_->findChild<QAction*>(QStringLiteral("clearButton")), look.mutedInk);
    setInk(status_, ThemeToken::sheetInk);
    retranslate();
    list_->viewport()->update();
    emit restyled();
}

QString CountryPicker::title() const {
    return translatedText(/*% "Country / Area" */ QT_TRID_NOOP("app_settings_country_area"), vi_);
}

void CountryPicker::retranslate() {
    search_->setPlaceholderText(translatedText(/*% "Search countries…" */ QT_TRID_NOOP("account_search_countries"), vi_));
    const SheetLook look = sheetLook(dark_);
    const QColor mark = dark_ ? withOpacity(look.ink, 0.55) : look.mutedInk;
    // Spelled out as rgba because the mark is partly transparent in the dark look, and the plain
    // colour name used for the words carries no alpha.
    const QString markCss = QStringLiteral("rgba(%1,%2,%3,%4)").arg(mark.red()).arg(mark.green()).arg(mark.blue()).arg(mark.alphaF());
    // The mark in the icon face over the words, in two blocks of one label.
    const QString layout = QStringLiteral("<div style='font-family:\"Material Icons\"; font-size:44px; color:%3'>%1</div>"
                                          "<div style='font-size:15px; color:%4'>%2</div>");
    // All four values go in through one call, which replaces them in a single pass, so a percent
    // sign in a translated text can't be taken for a placeholder.
    empty_->setText(layout.arg(kitIconGlyph(0xe8b6),
                             translatedText(/*% "No countries found" */ QT_TRID_NOOP("account_no_countries_found"), vi_),
                             markCss, look.ink.name()));
    // The rows are rebuilt as well, since both their names and their order depend on the language.
    setCountries(container_.read(countriesProvider));
    emit retranslated();
}

// Keeps one rule: while the status label is showing, for loading or an error, the list and the
// empty text are hidden. refilter reads the label's state to hold to the same rule when the user
// types meanwhile.
void CountryPicker::setCountries(const AsyncValue<QList<Country>>& value) {
    const bool vi = vi_;
    if (value.isLoading()) {
        status_->setText(translatedText(/*% "Loading…" */ QT_TRID_NOOP("library_loading"), vi));
        status_->show();
        list_->hide();
        empty_->hide();
        return;
    }
    if (value.hasError()) {
        status_->setText(QStringLiteral("⚠ ") +
                         (translatedText(/*% "Error loading countries: " */ QT_TRID_NOOP("account_error_loading_countries"), vi)) +
                         value.error());
        status_->show();
        list_->hide();
        empty_->hide();
        return;
    }
    // Must be hidden before refilter runs, or refilter would keep both the list and the empty text
    // out of sight.
    status_->hide();
    all_ = countriesInShownOrder(value.value(), vi_);
    refilter();
}

// Rebuilds the rows from the full list at each change of the query. Row n of the model matches
// shown_[n], which choose relies on, so the two must be filled together and in the same order.
void CountryPicker::refilter() {
    shown_ = filterCountries(all_, search_->text(), vi_);
    model_->clear();
    for (const auto& c : shown_) {
        auto* item = new QStandardItem(c.shownName(vi_));
        item->setData(c.code, Qt::UserRole);
        model_->appendRow(item);
    }
    // Asks isHidden, not isVisible: before the sheet is on screen no child counts as visible,
    // though the label may have been told to show.
    const bool none = shown_.isEmpty() && status_->isHidden();
    empty_->setVisible(none);
    list_->setVisible(!none && status_->isHidden());
}

void CountryPicker::choose(int row) {
    // Public and also fed by the view, so the row is checked; -1, the row of an invalid index, is
    // ignored.
    if (row < 0 || row >= shown_.size()) return;
    // Hands out the plain name whatever the screen's language, as forms hold that one.
    emit picked(SimpleCountry{shown_[row].code, shown_[row].name});
}

QSize CountryPicker::sizeHint() const { return QSize(560, 420); }

CountryPicker* openCountryPicker(ProviderContainer& container, QWidget* context,
                                 std::function<void(std::optional<SimpleCountry>)> done,
                                 std::optional<bool> vietnamese) {
    if (!context) {
        // Without a widget to open over, the caller still gets its answer, as if the sheet had
        // been closed without a choice, before this function returns null.
        if (done) done(std::nullopt);
        return nullptr;
    }
    auto* picker = new CountryPicker(container, nullptr, vietnamese);
    // The sheet needs its close action before the layer that it closes exists, as the layer's
    // constructor takes the sheet. The shared holder starts out empty and is filled once the layer
    // is made; the QPointer in it turns null when the layer is destroyed, so a late click does
    // nothing.
    auto guardHolder = std::make_shared<QPointer<ModalLayer>>();
    auto* frame = new CountryPickerSheet(picker, [guardHolder] {
                                             if (*guardHolder) (*guardHolder)->close();
                                         });
    ModalLayer::Options options;
    options.durationMs = 250;
    options.transition = ModalLayer::Transition::sheet;
    options.placement = ModalLayer::Placement::bottom;
    options.label = QStringLiteral("country_picker");
    options.dragToDismiss = true;
    auto* layer = new ModalLayer(context, frame, options);
    QPointer<ModalLayer> guard(layer);
    *guardHolder = guard;
    QObject::connect(picker, &CountryPicker::picked, layer, [guard](const SimpleCountry& country) {
        // The choice travels as one string, for example "VN", a line break and "Vietnam", and is
        // split again in the closed handler.
        if (guard) guard->close(QVariant::fromValue(country.code + u'\n' + country.name));
    });
    // With context as the receiver, done is not called once that widget has been destroyed. An
    // invalid result means that the sheet closed without a choice.
    QObject::connect(layer, &ModalLayer::closed, context, [done](const QVariant& result) {
        if (!done) return;
        if (!result.isValid()) return done(std::nullopt);
        const QString text = result.toString();
        // The code is what stands before the first line break and the name is the whole rest, so
        // the split needs a code without a line break but would survive one in the name.
        done(SimpleCountry{text.section(u'\n', 0, 0), text.section(u'\n', 1)});
    });
    layer->open();
    return picker;
}

}  // namespace pelvaro

#include "moc_countries.cpp"
