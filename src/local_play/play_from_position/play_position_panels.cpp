#include "local_play/play_from_position/play_position_panels.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "local_play/studio/studio_mode_panels.h"
#include "shared/widgets/widget_support.h"
#include "shell/keep_translated.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace pelvaro {

namespace {

QColor inkOf(const QWidget* w) { return sheetLook(w).ink; }

void paintCard(QWidget* w, const QRectF& r) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppColors::of(w).isDark();
    p.setBrush(dark ? QColor(0x2B, 0x1C, 0x14, 235) : QColor(0xFF, 0xF8, 0xEC, 235));
    p.setPen(QPen(QColor(0xB8, 0x86, 0x4B, 140), 1.2));
    p.drawRoundedRect(r.adjusted(0.6, 0.6, -0.6, -0.6), 14, 14);
}

// The side's mark: a red or black dot in a small gold circle.
class SideMark : public QWidget {
public:
    SideMark(bool red, QWidget* parent) : QWidget(parent), red_(red) { setFixedSize(28, 28); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD4, 0xA5, 0x4A, 90));
        p.drawEllipse(rect());
        p.setBrush(red_ ? QColor(0xF4, 0x43, 0x36) : QColor(0, 0, 0));
        p.setPen(QPen(QColor(0xD4, 0xA5, 0x4A), 1.5));
        p.drawEllipse(QRectF(rect()).adjusted(7, 7, -7, -7));
    }

private:
    bool red_;
};

// A switch: a pill with a round knob, green when on, and its caption.
class EngineSwitch : public QAbstractButton {
public:
    EngineSwitch(const QString& text, QWidget* parent) : QAbstractButton(parent) {
        setText(text);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFont(AppFonts::textFont(13, QFont::DemiBold));
    }
    QSize sizeHint() const override { return {40 + 8 + fontMetrics().horizontalAdvance(text()) + 4, 28}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF pill(1, (height() - 20) / 2.0, 38, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? QColor(0x4C, 0xAF, 0x50) : QColor(128, 128, 128, 120));
        p.drawRoundedRect(pill, 10, 10);
        const double x = isChecked() ? pill.right() - 18 : pill.left() + 2;
        p.setBrush(QColor(0xFF, 0xFF, 0xFF));
        p.drawEllipse(QRectF(x, pill.top() + 2, 16, 16));
        p.setPen(inkOf(this));
        p.setFont(font());
        p.drawText(QRectF(pill.right() + 8, 0, width() - pill.right() - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

}  // namespace

QString EngineSidesPanel::timeText(double seconds) { return QString::number(std::lround(seconds)) + QLatin1Char('s'); }

EngineSidesPanel::EngineSidesPanel(Params params, QWidget* parent) : QWidget(parent), params_(std::move(params)) {
    setObjectName(QStringLiteral("engineSidesPanel"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    for (int i = 0; i < 2; ++i) {
        const bool red = i == 0;
        auto* row = new QWidget(this);
        row->setObjectName(red ? QStringLiteral("engineRowRed") : QStringLiteral("engineRowBlack"));
        row->setAttribute(Qt::WA_StyledBackground);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(10, 6, 10, 6);
        h->setSpacing(10);
        h->addWidget(new SideMark(red, row));
        switches_[i] = new EngineSwitch(QString(), row);
        keepText(switches_[i], QStringLiteral("Máy"), QStringLiteral("Engine"));
        switches_[i]->setObjectName(red ? QStringLiteral("engineSwitchRed") : QStringLiteral("engineSwitchBlack"));
        h->addWidget(switches_[i]);
        sliders_[i] = new QSlider(Qt::Horizontal, row);
        sliders_[i]->setRange(1, 30);
        sliders_[i]->setSingleStep(1);
        sliders_[i]->setPageStep(1);
        sliders_[i]->setMinimumWidth(80);
        sliders_[i]->setStyleSheet(QStringLiteral(
            "QSlider{background:transparent;}"
            "QSlider::groove:horizontal{height:4px;border-radius:2px;background:rgba(184,134,75,90);}"
            "QSlider::sub-page:horizontal{height:4px;border-radius:2px;background:#D4A54A;}"
            "QSlider::handle:horizontal{width:16px;height:16px;margin:-6px 0;border-radius:8px;background:#D4A54A;border:2px solid #FFF3D6;}"));
        h->addWidget(sliders_[i], 1);
        values_[i] = new QLabel(row);
        values_[i]->setFont(AppFonts::textFont(12));
        values_[i]->hide();  // the badge carries the same text
        badges_[i] = new QLabel(row);
        badges_[i]->setObjectName(red ? QStringLiteral("engineBadgeRed") : QStringLiteral("engineBadgeBlack"));
        badges_[i]->setAlignment(Qt::AlignCenter);
        badges_[i]->setMinimumWidth(40);
        badges_[i]->setFont(AppFonts::textFont(12, QFont::Bold));
        badges_[i]->setStyleSheet(QStringLiteral("QLabel{color:#3A2008;background:#F0C46A;border-radius:9px;padding:2px 8px;}"));
        h->addWidget(badges_[i]);
        rows_[i] = row;
        col->addWidget(row);
        connect(switches_[i], &QAbstractButton::toggled, this, [this, red](bool on) {
            if (!refreshing_) switched(red, on);
        });
        connect(sliders_[i], &QSlider::valueChanged, this, [this, red](int v) {
            if (refreshing_) return;
            const auto& cb = red ? params_.onRedTime : params_.onBlackTime;
            if (cb) cb(double(v));
        });
    }
    // The rows take the sheets' body of the theme shown, following it.
    followLookAndLanguage(this, [this] {
        const SheetLook look = sheetLook(this);
        for (int i = 0; i < 2; ++i) {
            rows_[i]->setStyleSheet(QStringLiteral("#%1{background:%2;border:1px solid %3;border-radius:12px;}")
                                        .arg(rows_[i]->objectName(), look.fill.name(), look.edge.name()));
            values_[i]->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(look.ink.name()));
        }
    });
    refresh();
}

void EngineSidesPanel::setParams(Params params) {
    params_ = std::move(params);
    refresh();
}

void EngineSidesPanel::switched(bool red, bool on) {
    const bool otherOn = red ? params_.aiBlack : params_.aiRed;
    const auto& cb = red ? params_.onRedSwitch : params_.onBlackSwitch;
    if (cb) cb(on);
    if (!on && !otherOn) {
        // After the frame in which the switch changed.
        QPointer<EngineSidesPanel> self(this);
        auto none = params_.onNoEngineSide;
        QTimer::singleShot(0, this, [self, none] {
            if (self && none) none();
        });
    }
}

void EngineSidesPanel::refresh() {
    refreshing_ = true;
    const bool on[2] = {params_.aiRed, params_.aiBlack};
    const double t[2] = {params_.redTime, params_.blackTime};
    for (int i = 0; i < 2; ++i) {
        switches_[i]->setChecked(on[i]);
        sliders_[i]->setValue(sliderValue(t[i]));
        values_[i]->setText(timeText(t[i]));
        badges_[i]->setText(timeText(t[i]));
    }
    refreshing_ = false;
}

void EngineSidesPanel::paintEvent(QPaintEvent*) {}

PlayControlsPanel::PlayControlsPanel(Params params, QWidget* parent) : QWidget(parent), params_(std::move(params)) {
    setObjectName(QStringLiteral("playControlsPanel"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(8);
    const QString texts[4][2] = {{QStringLiteral("Hoàn tác"), QStringLiteral("Undo")},
                                 {QStringLiteral("Gợi ý"), QStringLiteral("Hint")},
                                 {QStringLiteral("Chơi lại"), QStringLiteral("Restart")},
                                 {QStringLiteral("Đổi bên"), QStringLiteral("Switch")}};
    const QString names[4] = {QStringLiteral("controlUndo"), QStringLiteral("controlHint"), QStringLiteral("controlRestart"),
                              QStringLiteral("controlSwitch")};
    QWidget* styleHost = parent ? parent : this;
    for (int i = 0; i < 4; ++i) {
        buttons_[i] = studioActionButton(pickText(texts[i][0], texts[i][1]), names[i], i == 1, styleHost);
        buttons_[i]->setParent(this);
        grid->addWidget(buttons_[i], i / 2, i % 2);
        connect(buttons_[i], &QPushButton::clicked, this, [this, i] {
            if (params_.playClick) params_.playClick();
            const std::function<void()>* actions[4] = {&params_.onUndo, &params_.onHint, &params_.onRestart, &params_.onSwitch};
            if (*actions[i]) (*actions[i])();
        });
    }
    setParams(params_);
    followLookAndLanguage(this, [this, texts] {
        const bool dark = AppColors::of(this).isDark();
        for (int i = 0; i < 4; ++i) {
            buttons_[i]->setText(pickText(texts[i][0], texts[i][1]));
            styleStudioActionButton(buttons_[i], dark);
        }
    });
}

void PlayControlsPanel::setParams(Params params) {
    params_ = std::move(params);
    buttons_[0]->setEnabled(!params_.busy);
    buttons_[1]->setEnabled(!params_.busy && !params_.enginesTurn);
    buttons_[2]->setEnabled(!params_.busy);
    buttons_[3]->setEnabled(!params_.busy);
}

void PlayControlsPanel::paintEvent(QPaintEvent*) { paintCard(this, rect()); }

}  // namespace pelvaro

#include "moc_play_position_panels.cpp"
