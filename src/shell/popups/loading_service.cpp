#include "shell/popups/loading_service.h"

#include "core/app_colors.h"
#include "core/scaling.h"
#include "core/structured_logger.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace pelvaro {

namespace {

// A turning arc.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent) {
        setFixedSize(36, 36);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            angle_ = (angle_ + 12) % 360;
            update();
        });
        timer->start(16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(themeAccentColor(AppColors::of()), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(rect()).adjusted(3, 3, -3, -3), -angle_ * 16, 270 * 16);
    }

private:
    int angle_ = 0;
};

class LoadingPanel : public QWidget {
public:
    explicit LoadingPanel(const QString& message) {
        setObjectName(QStringLiteral("loadingDialog"));
        setAttribute(Qt::WA_TranslucentBackground);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(24, 20, 24, 20);
        row->setSpacing(16);
        row->addWidget(new Spinner(this));
        auto* label = new QLabel(message, this);
        label->setObjectName(QStringLiteral("loadingMessage"));
        label->setWordWrap(true);
        label->setFont(AppFonts::textFont(16));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of().textPrimary().name()));
        row->addWidget(label, 1);
        setMinimumWidth(280);
        setMaximumWidth(560);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        p.fillPath(path, AppColors::of().colorScheme().surface);
    }
};

}  // namespace

namespace loading_detail {

double& timeScale() {
    static double scale = 1.0;
    return scale;
}

void print(const QString& line) { consolePrint(line); }

ModalLayer* openDialog(QWidget* context, const QString& message) {
    if (!context) return nullptr;
    ModalLayer::Options options;
    options.barrier = QColor(0, 0, 0, 0x8A);
    options.dismissible = false;  // neither a tap outside nor Escape closes it
    options.durationMs = 150;
    options.transition = ModalLayer::Transition::fade;
    options.label = QStringLiteral("loading");
    auto* layer = new ModalLayer(context, new LoadingPanel(message), options);
    layer->open();
    return layer;
}

void closeDialog(QPointer<ModalLayer> dialog, const char* when) {
    const QString w = QString::fromLatin1(when);
    const QString phrase = w == QLatin1String("success") ? QStringLiteral("after success")
                           : w == QLatin1String("timeout") ? QStringLiteral("due to timeout")
                                                           : QStringLiteral("due to exception");
    if (!dialog) {
        const QString during = w == QLatin1String("success") ? QStringLiteral("after success")
                               : w == QLatin1String("timeout") ? QStringLiteral("during timeout")
                                                               : QStringLiteral("during exception");
        print("⚠️ LoadingService: Dialog context not mounted " + during);
        return;
    }
    print("🚪 LoadingService: Closing dialog " + phrase);
    dialog->close();
}

}  // namespace loading_detail

}  // namespace pelvaro
