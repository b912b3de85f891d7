/*
 * Builds the blocking loading dialog and closes it again, logging how it ended. openDialog puts a
 * LoadingPanel with its Spinner into a ModalLayer and opens it; closeDialog takes a guarded
 * pointer, since the layer may be gone by the time the operation settles. The panel reads its
 * colours from the context widget's sheet look at each paint, while the spinner has to be handed
 * its colour.
 */
#include "shell/popups/loading_service.h"

#include "core/app_colors.h"
#include "core/scaling.h"
#include "core/structured_logger.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace pelvaro {

namespace {

// A turning arc.
class Spinner : public QWidget {
public:
    Spinner(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {
        setFixedSize(36, 36);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            // 12 degrees per 16 ms tick: 30 ticks, about half a second, make a turn.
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
        // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the minus sign makes the
        // three-quarter arc turn clockwise. The inset of 3 leaves room for half of the 4 px pen.
        p.drawArc(QRectF(rect()).adjusted(3, 3, -3, -3), -angle_ * 16, 270 * 16);
    }

public:
    // Needs no update() of its own: the timer's next tick repaints.
    void setColour(const QColor& colour) { colour_ = colour; }

private:
    QColor colour_;
    int angle_ = 0;
};

// The app's sheet look (parchment or walnut), read again when the theme changes.
class LoadingPanel : public QWidget {
public:
    LoadingPanel(const QString& message, QWidget* context, std::function<QString()> messageText)
        : context_(context) {
        setObjectName(QStringLiteral("loadingDialog"));
        setAttribute(Qt::WA_TranslucentBackground);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(24, 20, 24, 20);
        row->setSpacing(16);
        auto* spinner = new Spinner(sheetLook(context).edge, this);
        row->addWidget(spinner);
        auto* label = new QLabel(message, this);
        label->setObjectName(QStringLiteral("loadingMessage"));
        label->setWordWrap(true);
        label->setFont(AppFonts::textFont(16));
        setInk(label, ThemeToken::sheetInk);
        row->addWidget(label, 1);
        setMinimumWidth(280);
        setMaximumWidth(560);
        // Without messageText the label keeps the fixed message it was built with, whatever the
        // language.
        followLookAndLanguage(label, [this, label, spinner, messageText] {
            const SheetLook look = sheetLook(context_.data());
            spinner->setColour(look.edge);
            if (messageText) label->setText(messageText());
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const SheetLook look = sheetLook(context_.data());
        QPainterPath path;
        // Inset by half the 1.5 px pen, so the outline is not cut at the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 16, 16);
        QLinearGradient g(rect().topLeft(), rect().bottomLeft());
        g.setColorAt(0, look.fill);
        g.setColorAt(1, look.fillEnd);
        p.fillPath(path, g);
        p.setPen(QPen(look.edge, 1.5));
        p.drawPath(path);
    }

private:
    QPointer<QWidget> context_;
};

}  // namespace

namespace loading_detail {

void print(const QString& line) { consolePrint(line); }

ModalLayer* openDialog(QWidget* context, const QString& message, std::function<QString()> messageText) {
    // No context, no dialog: the operation still runs, and closeDialog later takes its "not
    // mounted" branch.
    if (!context) return nullptr;
    ModalLayer::Options options;
    options.barrier = modalBarrier();
    options.dismissible = false;  // neither a tap outside nor Escape closes it
    options.durationMs = 150;
    options.transition = ModalLayer::Transition::fade;
    options.label = QStringLiteral("loading");
    auto* layer = new ModalLayer(context, new LoadingPanel(message, context, std::move(messageText)), options);
    layer->open();
    return layer;
}

// Any `when` other than "success" and "timeout" is logged as an exception.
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
    // Starts the layer's fade-out; the layer deletes itself when that ends, so the pointer may
    // stay set for a while after this call.
    dialog->close();
}

}  // namespace loading_detail

}  // namespace pelvaro
