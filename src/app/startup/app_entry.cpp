#include "app/startup/app_entry.h"

#include "app/app_root.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/localization.h"
#include "core/provider_container.h"
#include "core/theme_storage.h"
#include "shared/media/mpv_player.h"
#include "shell/deep_link_service.h"
#include "shell/theme_mode.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace pelvaro {

namespace {

QStringList argumentsOf(const PelvaroProject* project) {
    QStringList arguments;
    if (!project) return arguments;
    for (int i = 0; i < project->argc; ++i) arguments << QString::fromUtf8(project->argv[i]);
    return arguments;
}

// The fonts every screen is drawn with; without them the app does not start.
bool hasBundledFonts(const QString& assets) {
    for (const char* file : {"fonts/NotoSans-Regular.ttf", "fonts/NotoSans-Bold.ttf"})
        if (!QFileInfo(QDir(assets).filePath(QString::fromLatin1(file))).isFile()) return false;
    return true;
}

// What the program shows: the app root and everything it needs, attached to
// the window it is placed in.
class AppView : public QWidget {
public:
    explicit AppView(const QStringList& arguments) : arguments_(arguments), links_(arguments) {
        setObjectName(QStringLiteral("AppView"));
        setFocusPolicy(Qt::StrongFocus);
        registerUrlScheme(QCoreApplication::applicationFilePath());
        links_.listen();
        // The stored theme mode and locale are read before the first frame.
        auto store = std::make_shared<LocalStore>();
        auto settings = std::make_shared<LocalStoreTextSettings>(store);
        const ThemeMode mode = themeModeFromStored(store->getString("settings.theme_mode"));
        std::optional<QString> locale = store->getString("settings.locale");
        if (locale && locale->isEmpty()) locale.reset();
        container_ = std::make_unique<ProviderContainer>(std::vector<Override>{
            localStoreProvider.overrideWithValue(store),
            themeModeProvider.overrideWith(
                [settings, mode](Ref&) { return std::make_shared<ThemeModeNotifier>(settings, mode); }),
            localeProvider.overrideWith(
                [settings, locale](Ref&) { return std::make_shared<LocaleNotifier>(settings, locale); }),
            deepLinkListenerProvider.overrideWithValue(QPointer<DeepLinkListener>(&links_)),
        });
        attachContainer(this, *container_);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        root_ = new AppRoot(*container_);
        layout->addWidget(root_);
    }
    ~AppView() override {
        // The root goes before the container it reads.
        delete root_;
    }

    void setFirstFrameCallback(void (*callback)(void*), void* context) {
        callback_ = callback;
        context_ = context;
    }
    const QStringList& arguments() const { return arguments_; }

protected:
    bool event(QEvent* event) override {
        // Popups are laid over the whole window: the window finds the container too.
        if (event->type() == QEvent::ParentChange && window() != this) attachContainer(window(), *container_);
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::Paint && callback_ && !firstFrameDone_) {
            firstFrameDone_ = true;
            auto callback = callback_;
            auto context = context_;
            QTimer::singleShot(0, this, [callback, context] { callback(context); });
        }
        return handled;
    }

private:
    QStringList arguments_;
    LocalDeepLinkListener links_;
    std::unique_ptr<ProviderContainer> container_;
    AppRoot* root_ = nullptr;
    void (*callback_)(void*) = nullptr;
    void* context_ = nullptr;
    bool firstFrameDone_ = false;
};

void* createApplication(int* argc, char** argv) {
    auto* application = new QApplication(*argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelvaro"));
    QApplication::setOrganizationName(QStringLiteral("Pelvaro"));
    // Qt took the locale from the environment; libmpv needs "C" numbers.
    useCNumericLocale();
    return application;
}

int handOverToRunningInstance(const PelvaroProject* project) {
    if (const auto link = LocalDeepLinkListener::linkInArguments(argumentsOf(project)))
        if (LocalDeepLinkListener::forwardToRunningInstance(*link)) return 1;
    return 0;
}

void* createView(int width, int height, const PelvaroProject* project) {
    if (!project || !project->assetsPath) return nullptr;
    const QString assets = QString::fromUtf8(project->assetsPath);
    if (!hasBundledFonts(assets)) return nullptr;
    qputenv("PELVARO_ASSETS_DIR", assets.toUtf8());
    auto* view = new AppView(argumentsOf(project));
    view->resize(width, height);
    return view;
}

int writeMessage(char* message, int size, const QString& text, int code) {
    if (message && size > 0) {
        const QByteArray bytes = text.toUtf8().left(size - 1);
        std::memcpy(message, bytes.constData(), size_t(bytes.size()));
        message[bytes.size()] = '\0';
    }
    return code;
}

int registerPlugin(void* viewPointer, void* hostPointer, const char* namePointer, char* message, int size) {
    auto* view = static_cast<AppView*>(viewPointer);
    auto* host = static_cast<QWidget*>(hostPointer);
    const QString name = QString::fromUtf8(namePointer ? namePointer : "");
    if (!view) return writeMessage(message, size, QStringLiteral("no view"), 1);
    if (name == QLatin1String("deep_links"))
        return writeMessage(message, size, QStringLiteral("local link listener and the pelvaro scheme"), 0);
    if (name == QLatin1String("audio_player") || name == QLatin1String("video_player"))
        return writeMessage(message, size, QStringLiteral("libmpv"), 0);
    if (name == QLatin1String("window_size")) {
        if (const auto fixed = windowSizeFromArguments(view->arguments())) {
            if (host) host->setFixedSize(fixed->toSize());
            return writeMessage(message, size,
                                QStringLiteral("fixed at %1x%2").arg(fixed->toSize().width()).arg(fixed->toSize().height()), 0);
        }
        return writeMessage(message, size, QStringLiteral("free"), 0);
    }
    if (name == QLatin1String("file_selector")) return writeMessage(message, size, QStringLiteral("Qt file dialogs"), 0);
    if (name == QLatin1String("firebase_core"))
        return writeMessage(message, size, QStringLiteral("absent on this platform"), 0);
    if (name == QLatin1String("secure_storage"))
        return writeMessage(message, size, QStringLiteral("QtKeychain"), 0);
    if (name == QLatin1String("video_player_libs"))
        return writeMessage(message, size, QStringLiteral("libmpv client API ") + mpvClientVersion(), 0);
    if (name == QLatin1String("url_launcher"))
        return writeMessage(message, size, QStringLiteral("desktop services"), 0);
    return writeMessage(message, size, QStringLiteral("unknown plugin"), 1);
}

void reloadFonts(void* viewPointer) {
    // Qt reads the system fonts again when the database is asked after a change.
    if (auto* view = static_cast<QWidget*>(viewPointer)) view->update();
}

void setFirstFrameCallback(void* viewPointer, void (*callback)(void*), void* context) {
    if (auto* view = static_cast<AppView*>(viewPointer)) view->setFirstFrameCallback(callback, context);
}

void destroyView(void* viewPointer) { delete static_cast<AppView*>(viewPointer); }

void destroyApplication(void* application) { delete static_cast<QApplication*>(application); }

const PelvaroAppEntry kEntry{
    PELVARO_APP_ENTRY_VERSION, createApplication, handOverToRunningInstance, createView, registerPlugin,
    reloadFonts,               setFirstFrameCallback, destroyView, destroyApplication,
};

}  // namespace

}  // namespace pelvaro

extern "C" const PelvaroAppEntry* pelvaro_app_entry(void) { return &pelvaro::kEntry; }
