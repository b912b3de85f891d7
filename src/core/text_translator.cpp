#include "core/text_translator.h"

#include "core/app_localizations.h"
#include "core/translations_data.h"

#include <QCoreApplication>
#include <QTranslator>

namespace pelvaro {

namespace {

struct Tables {
    QTranslator vietnamese;
    QTranslator english;
    Tables() {
        // The compiled tables live in the binary, so every program and test
        // that links the texts has them without a file beside it.
        const bool vi = vietnamese.load(translations::kVietnamese, int(translations::kVietnameseSize));
        const bool en = english.load(translations::kEnglish, int(translations::kEnglishSize));
        Q_ASSERT(vi && en);
        Q_UNUSED(vi);
        Q_UNUSED(en);
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

bool vietnameseInForce() {
    const AppLocalizations* table = AppLocalizations::current();
    return table && table->isVietnamese();
}

class AppTextTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        const Tables& t = tables();
        return (vietnameseInForce() ? t.vietnamese : t.english).translate(context, sourceText, disambiguation, n);
    }
    bool isEmpty() const override { return false; }
};

void installAppTranslator() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // Parented to the application, so it lives exactly as long as qtTrId can be asked.
    QCoreApplication::installTranslator(new AppTextTranslator(app));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installAppTranslator)

QString translatedText(const char* id, bool vietnamese, int n) {
    const Tables& t = tables();
    return (vietnamese ? t.vietnamese : t.english).translate(nullptr, id, nullptr, n);
}

bool hasTranslation(const char* id) {
    return !translatedText(id, true).isNull() || !translatedText(id, false).isNull();
}

}  // namespace pelvaro
