#include "shell/neighbour_dialogs.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

class PlaceholderPanel : public QWidget {
public:
    explicit PlaceholderPanel(bool dark) : dark_(dark) { setAttribute(Qt::WA_TranslucentBackground); }
    QSize sizeHint() const override { return QSize(420, QWidget::sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.fillPath(path, dark_ ? QColor(0x343C44) : QColor(0xEBEEF0));
    }

private:
    bool dark_;
};

}  // namespace

QWidget* showNeighbourPlaceholder(QWidget* context, const QString& title, const QList<QPair<QString, QString>>& inputs) {
    if (!context) return nullptr;
    const bool dark = AppColors::of(context).isDark();
    const QColor text = dark ? QColor(0xF6F7F8) : QColor(0x22272D);
    auto* panel = new PlaceholderPanel(dark);
    panel->setObjectName(QStringLiteral("neighbourPlaceholder"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(6);
    auto* heading = new QLabel(title, panel);
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    heading->setFont(AppFonts::textFont(18, QFont::Bold));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    column->addWidget(heading);
    for (const auto& [name, value] : inputs) {
        auto* line = new QLabel(name + QStringLiteral(": ") + value, panel);
        line->setObjectName(QStringLiteral("placeholderInput"));
        line->setWordWrap(true);
        line->setTextFormat(Qt::PlainText);
        line->setFont(AppFonts::textFont(14));
        line->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
        column->addWidget(line);
    }
    auto* close = new QPushButton(pickText(QStringLiteral("Đóng"), QStringLiteral("Close")), panel);
    close->setProperty("filled", true);
    column->addSpacing(8);
    column->addWidget(close, 0, Qt::AlignRight);
    ModalLayer::Options options;
    options.label = QStringLiteral("neighbour_placeholder");
    auto* layer = new ModalLayer(context, panel, options);
    QObject::connect(close, &QPushButton::clicked, layer, [layer] { layer->close(); });
    layer->open();
    return panel;
}

void SaveToPersonalRecordsSheet::show(QWidget* context, const SaveToRecordsArgs& args) {
    showNeighbourPlaceholder(context, QStringLiteral("SaveToCustomBookSheet"),
                             {{QStringLiteral("custom_black"), args.blackPlayerName},
                              {QStringLiteral("custom_title"), args.title},
                              {QStringLiteral("custom_red"), args.redPlayerName},
                              {QStringLiteral("source_game_id"), args.sourceGameId},
                              {QStringLiteral("source_type"), args.sourceType}});
}

void PlayerProfileDialogOpener::show(QWidget* context, const QString& userId, std::shared_ptr<ApiClient>) {
    showNeighbourPlaceholder(context, QStringLiteral("PlayerProfileDialog"), {{QStringLiteral("userId"), userId}});
}

const Provider<SaveToPersonalRecordsSheet> saveToPersonalRecordsSheetProvider{
    "saveToPersonalRecordsSheetProvider", [](Ref&) { return std::make_shared<SaveToPersonalRecordsSheet>(); }};
const Provider<PlayerProfileDialogOpener> playerProfileDialogProvider{
    "playerProfileDialogProvider", [](Ref&) { return std::make_shared<PlayerProfileDialogOpener>(); }};

}  // namespace pelvaro
