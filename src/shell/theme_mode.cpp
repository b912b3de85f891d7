/*
 * Keeps the user's light, dark or system choice and turns it into a concrete brightness for the
 * theme controller. A change in the notifier is announced by signal, and the binding answers by
 * setting the brightness directly or, for system, by starting a probe whose result arrives through
 * a callback. The probe reads the registry on Windows and runs dbus-send elsewhere. A generation
 * counter in the binding ties each answer to the request that asked for it.
 */
#include "shell/theme_mode.h"

#include "core/theme_controller.h"

#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

namespace pelvaro {

QString themeModeName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light: return QStringLiteral("light");
    case ThemeMode::dark: return QStringLiteral("dark");
    case ThemeMode::system: break;
    }
    return QStringLiteral("system");
}

ThemeMode themeModeFromStored(const std::optional<QString>& stored) {
    if (stored == QStringLiteral("light")) return ThemeMode::light;
    if (stored == QStringLiteral("dark")) return ThemeMode::dark;
    return ThemeMode::system;
}

ThemeModeNotifier::ThemeModeNotifier(std::shared_ptr<TextSettings> store, std::optional<ThemeMode> initial,
                                     QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    // An explicit initial mode skips the store read; with neither a mode nor a store, the member's
    // default of system stands.
    if (initial) {
        mode_ = *initial;
    } else if (store_) {
        mode_ = themeModeFromStored(store_->getString(QStringLiteral("settings.theme_mode")));
    }
}

void ThemeModeNotifier::setThemeMode(ThemeMode mode) {
    const bool differs = mode != mode_;
    // Assigned before the signal, because ThemeModeBinding::apply() reads mode() instead of the
    // signal's argument.
    mode_ = mode;
    if (differs) emit changed(mode);
    if (store_) store_->setString(QStringLiteral("settings.theme_mode"), themeModeName(mode));
}

std::optional<Brightness> brightnessFromPortalReply(const QString& reply) {
    // Anchored at the end so that type names don't count: "variant uint32 1" yields 1, not 32.
    static const QRegularExpression lastNumber(QStringLiteral("(\\d+)\\s*$"));
    const auto match = lastNumber.match(reply.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    const int value = match.captured(1).toInt();
    if (value == 1) return Brightness::dark;
    if (value == 2) return Brightness::light;
    return std::nullopt;
}

SystemBrightnessProbe defaultSystemBrightnessProbe() {
    return [](std::function<void(Brightness)> done) {
#ifdef Q_OS_WIN
        QSettings personalize(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
            QSettings::NativeFormat);
        const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
        // Only a stored 0 means dark; a missing value counts as light. Here done runs before the
        // probe returns.
        done(light.isValid() && light.toInt() == 0 ? Brightness::dark : Brightness::light);
#else
        auto* process = new QProcess();
        // Shared by the copies of finish in the three handlers below, so done runs once even when
        // a kill is followed by the process's own signals.
        auto finished = std::make_shared<bool>(false);
        auto finish = [process, finished, done](Brightness b) {
            if (*finished) return;
            *finished = true;
            // Deferred, since finish can run inside a signal of this very process.
            process->deleteLater();
            done(b);
        };
        QObject::connect(process, &QProcess::finished, process, [process, finish](int, QProcess::ExitStatus) {
            finish(brightnessFromPortalReply(QString::fromUtf8(process->readAllStandardOutput()))
                       .value_or(Brightness::light));
        });
        QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError) {
            finish(Brightness::light);
        });
        // Longer than the 1500 ms reply timeout below, so dbus-send normally gives up by itself
        // first.
        QTimer::singleShot(2000, process, [process, finish] {
            process->kill();
            finish(Brightness::light);
        });
        process->start(QStringLiteral("dbus-send"),
                       {QStringLiteral("--session"), QStringLiteral("--print-reply=literal"),
                        QStringLiteral("--reply-timeout=1500"), QStringLiteral("--dest=org.freedesktop.portal.Desktop"),
                        QStringLiteral("/org/freedesktop/portal/desktop"),
                        QStringLiteral("org.freedesktop.portal.Settings.Read"),
                        QStringLiteral("string:org.freedesktop.appearance"), QStringLiteral("string:color-scheme")});
#endif
    };
}

ThemeModeBinding::ThemeModeBinding(ThemeModeNotifier* modes, ThemeController* theme, SystemBrightnessProbe probe,
                                   QObject* parent)
    : QObject(parent), modes_(modes), theme_(theme), probe_(std::move(probe)) {
    connect(modes_, &ThemeModeNotifier::changed, this, [this] { apply(); });
}

void ThemeModeBinding::apply() {
    // Light and dark count too: if system took generation 1 and dark then takes 2, the late answer
    // carrying 1 is dropped.
    const int generation = ++generation_;
    switch (modes_->mode()) {
    case ThemeMode::light: theme_->setBrightness(Brightness::light); return;
    case ThemeMode::dark: theme_->setBrightness(Brightness::dark); return;
    case ThemeMode::system: break;
    }
    if (!probe_) return;
    // The probe may answer after this binding is destroyed.
    QPointer<ThemeModeBinding> self(this);
    probe_([self, generation](Brightness brightness) {
        // A later choice of light or dark wins over a slow answer.
        if (!self || generation != self->generation_) return;
        self->theme_->setBrightness(brightness);
    });
}

}  // namespace pelvaro

#include "moc_theme_mode.cpp"
