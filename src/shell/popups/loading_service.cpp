#include "shell/popups/loading_service.h"

#include "core/app_colors.h"
#include "core/scaling.h"
#include "core/structured_logger.h"
#include "shared/widgets/widget_support.h"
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
    Spinner(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {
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
        p.setPen(QPen(colour_, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(rect()).adjusted(3, 3, -3, -3), -angle_ * 16, 270 * 16);
    }

private:
    QColor colour_;
    int angle_ = 0;
};

class LoadingPanel : public QWidget {
public:
    LoadingPanel(const QString& message, const AppColors& colors, std::function<QString()> messageText)
        : surface_(colors.colorScheme().surface) {
        setObjectName(QStringLiteral("loadingDialog"));
        setAttribute(Qt::WA_TranslucentBackground);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(24, 20, 24, 20);
        row->setSpacing(16);
        row->addWidget(new Spinner(themeAccentColor(colors), this));
        auto* label = new QLabel(message, this);
        label->setObjectName(QStringLiteral("loadingMessage"));
        label->setWordWrap(true);
        label->setFont(AppFonts::textFont(16));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textPrimary().name()));
        row->addWidget(label, 1);
        setMinimumWidth(280);
        setMaximumWidth(560);
        if (messageText)
            followLookAndLanguage(label, [label, messageText] { label->setText(messageText()); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        p.fillPath(path, surface_);
    }

private:
    QColor surface_;
};

}  // namespace

namespace loading_detail {

void print(const QString& line) { consolePrint(line); }

ModalLayer* openDialog(QWidget* context, const QString& message, std::function<QString()> messageText) {
    if (!context) return nullptr;
    ModalLayer::Options options;
    options.barrier = QColor(0, 0, 0, 0x8A);
    options.dismissible = false;  // neither a tap outside nor Escape closes it
    options.durationMs = 150;
    options.transition = ModalLayer::Transition::fade;
    options.label = QStringLiteral("loading");
    auto* layer = new ModalLayer(context, new LoadingPanel(message, AppColors::of(context), std::move(messageText)), options);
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
