// Surfaces without a board in a tall window: a dialog, a sheet, a search, the
// avatar sheet, a list, the branch picker, a dialog with tabs and a tile leave
// no empty band taller than the gaps their own content keeps; the room a tall
// window gives goes to the content or is not taken. A page's own card is the
// page's frame: it reaches the page's foot, so no band of the page's ground
// lies under it.
#include "account/avatar/avatar_picker.h"
#include "app/settings/settings_screen.h"
#include "core/local_store.h"
#include "local_play/ai/ai_opponent_selection_screen.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "shared/analysis/variation_branch_sheet.h"
#include "shared/move_list/move_history_panel.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"
#include "social/groups/group_ui_support.h"
#include "telemetry/feedback/support_feedback_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using namespace pelvaro;

namespace {

// The tallest run of pixel rows of `surface` with nothing drawn across
// them: each row like the one above it, and no control crossing it.
int tallestBand(QWidget* surface) {
    const QImage image = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QList<std::pair<int, int>> controls;
    for (QAbstractButton* b : surface->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(surface)) {
            const int top = b->mapTo(surface, QPoint(0, 0)).y();
            controls.append({top, top + b->height()});
        }
    auto crossed = [&](int y) {
        return std::any_of(controls.begin(), controls.end(), [y](const auto& c) { return y >= c.first && y < c.second; });
    };
    auto alike = [&](int y) {
        const auto* a = reinterpret_cast<const QRgb*>(image.constScanLine(y - 1));
        const auto* b = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(qRed(a[x]) - qRed(b[x])) > 3 || std::abs(qGreen(a[x]) - qGreen(b[x])) > 3 ||
                std::abs(qBlue(a[x]) - qBlue(b[x])) > 3)
                return false;
        return true;
    };
    int best = 0, run = 0;
    for (int y = 1; y < image.height(); ++y) {
        run = alike(y) && !crossed(y) ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

QLabel* text(const QString& s, QWidget* parent) {
    auto* l = new QLabel(s, parent);
    l->setWordWrap(true);
    return l;
}

// A dialog as the invitation and the confirmations build theirs: a title,
// choices, a part shown only on request, and its buttons at the foot.
QWidget* dialog(QWidget* window) {
    auto* panel = new ModalPanel(0.9, 0.85, 520);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    column->addWidget(text(QStringLiteral("Invite to Play"), panel));
    for (const char* choice : {"1 min", "3 mins", "10 mins"}) column->addWidget(new QPushButton(choice, panel));
    auto* hidden = text(QStringLiteral("Base Time"), panel);
    hidden->setMinimumHeight(120);
    hidden->hide();
    column->addWidget(hidden);
    column->addStretch(1);
    column->addWidget(new QPushButton(QStringLiteral("Invite"), panel));
    openGroupModal(window, panel, false, QStringLiteral("band_dialog"));
    return panel;
}

// A bottom sheet as the members one: a title, a field and a scrolled list of
// a few rows.
QWidget* sheet(QWidget* window) {
    auto* panel = new ModalPanel(1.0, 0.9, 700);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    column->addWidget(text(QStringLiteral("Members"), panel));
    auto* scroll = new QScrollArea(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget;
    auto* list = new QVBoxLayout(rows);
    list->setSpacing(8);
    for (int i = 0; i < 6; ++i) list->addWidget(new QPushButton(QStringLiteral("Member %1").arg(i + 1), rows));
    list->addStretch(1);
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);
    openGroupModal(window, panel, true, QStringLiteral("band_sheet"));
    return panel;
}

// A search as the add-friend and find-group ones: a title, a field and the
// rows found in a scroll area; `rows` found so far.
ModalPanel* search(QWidget* window, int rows) {
    auto* panel = new ModalPanel(0.9, 0.8, 560);
    panel->setGrowsWithRows(320);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    column->addWidget(text(QStringLiteral("Find new friends"), panel));
    column->addWidget(new QPushButton(QStringLiteral("Search"), panel));
    auto* scroll = new QScrollArea(panel);
    scroll->setObjectName(QStringLiteral("rows"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* found = new QWidget;
    auto* list = new QVBoxLayout(found);
    list->setSpacing(8);
    for (int i = 0; i < rows; ++i) list->addWidget(new QPushButton(QStringLiteral("Player %1").arg(i + 1), found));
    list->addStretch(1);
    scroll->setWidget(found);
    column->addWidget(scroll, 1);
    openGroupModal(window, panel, false, QStringLiteral("band_search"));
    return panel;
}

// The avatar sheet on its first view, or on the crop view of a picked picture.
QWidget* avatarSheet(QWidget* window, bool picked) {
    showAvatarPicker(*containerOf(window), window);
    auto* picker = window->findChild<AvatarPicker*>();
    if (picked) {
        QImage shade(240, 180, QImage::Format_RGB32);
        for (int y = 0; y < shade.height(); ++y)
            for (int x = 0; x < shade.width(); ++x) shade.setPixel(x, y, qRgb(x, y, (x + y) / 2));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        shade.save(&buffer, "PNG");
        picker->setPickedBytes(bytes);
    }
    return picker;
}

// The move list a page stretches down its free height, with a game longer
// than the window (the foot of a short list is room for the moves to come);
// `boxes` strips high, or the whole window.
QWidget* moveList(QWidget* window, double boxes = 0) {
    MoveHistoryPanel::Params p;
    for (int ply = 0; ply < 160; ++ply) {
        MoveHistoryEntry e;
        e.notation = ply % 2 ? QStringLiteral("h9g7") : QStringLiteral("h2e2");
        e.moveNumber = moveNumberForPly(ply);
        e.isRed = ply % 2 == 0;
        e.piece = PieceType::horse;
        e.side = e.isRed ? Side::red : Side::black;
        p.moves << e;
    }
    p.showTitle = boxes == 0;
    auto* panel = new MoveHistoryPanel(std::move(p), window);
    if (boxes > 0) panel->setFixedHeight(int(panel->sizeHint().height() * boxes));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(panel);
    return panel;
}

// The branch picker over a few lines: it lists them all with room to spare.
QWidget* branchSheet(QWidget* window) {
    const VariationMap lines = {{"main", "Main line", {}, {}, -1, "", {"a", "b"}},
                                {"a", "Line A", {}, {}, 2, "main", {"a1"}},
                                {"a1", "Line A1", {}, {}, 4, "a", {}},
                                {"b", "Line B", {}, {}, 3, "main", {}}};
    return VariationBranchSheet::open(window, {[lines] { return lines; }, "a1", nullptr, nullptr, nullptr});
}

// The support dialog on its shorter tab (the contact links).
QWidget* supportContact(QWidget* window) {
    SupportFeedbackDialog* dialog = showSupportFeedbackDialog(*containerOf(window), window);
    dialog->showTab(1);
    return dialog;
}

// The settings page's card, with its few rows.
QWidget* settingsCard(QWidget* window) {
    auto* page = new SettingsScreen(*containerOf(window), window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    return page->findChild<QWidget*>(QStringLiteral("settingsPanel"));
}

// A level tile as tall as its share of the offline levels in the window.
QWidget* levelTile(QWidget* window) {
    auto* tile = new AiOfflineLevelCard(10, window);
    tile->setGeometry(16, 16, window->width() / 2 - 24, window->height() / 6);
    return tile;
}

}  // namespace

Q_DECLARE_METATYPE(std::function<QWidget*(QWidget*)>)

class TallBandsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    ProviderContainer c_{{popupTimingProvider.overrideWithValue(PopupTiming{0.05, 1}),
                          localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir_.path()))}};

private slots:
    void initTestCase() {
        c_.set(appLocalizationsProvider, &AppLocalizations::load(QStringLiteral("en")));
        AppFonts::load();
        AppTheme::apply(*qApp, c_.read(themeControllerProvider)->colors());
        setDefaultContainer(&c_);
    }
    void cleanupTestCase() { setDefaultContainer(nullptr); }

    void noEmptyBandInATallWindow_data() {
        QTest::addColumn<std::function<QWidget*(QWidget*)>>("build");
        QTest::addColumn<int>("gap");  // the widest gap the content keeps between its parts
        QTest::newRow("dialog") << std::function<QWidget*(QWidget*)>(dialog) << 40;
        QTest::newRow("sheet") << std::function<QWidget*(QWidget*)>(sheet) << 40;
        QTest::newRow("move list") << std::function<QWidget*(QWidget*)>([](QWidget* w) { return moveList(w); }) << 40;
        // A strip in a box taller than itself, as under the analysis board.
        QTest::newRow("move strip") << std::function<QWidget*(QWidget*)>([](QWidget* w) { return moveList(w, 1.7); }) << 40;
        QTest::newRow("search") << std::function<QWidget*(QWidget*)>([](QWidget* w) { return search(w, 8); }) << 40;
        QTest::newRow("avatar sheet") << std::function<QWidget*(QWidget*)>([](QWidget* w) { return avatarSheet(w, false); })
                                      << 40;
        QTest::newRow("avatar crop") << std::function<QWidget*(QWidget*)>([](QWidget* w) { return avatarSheet(w, true); })
                                     << 40;
        QTest::newRow("branch sheet") << std::function<QWidget*(QWidget*)>(branchSheet) << 40;
        QTest::newRow("dialog with tabs") << std::function<QWidget*(QWidget*)>(supportContact) << 40;
        QTest::newRow("level tile") << std::function<QWidget*(QWidget*)>(levelTile) << 40;
    }
    void noEmptyBandInATallWindow() {
        QFETCH(std::function<QWidget*(QWidget*)>, build);
        QFETCH(int, gap);
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
            c_.set(screenScaleProvider, ScreenScale::forWindow(size));
            QWidget window;
            attachContainer(&window, c_);
            window.setAutoFillBackground(true);
            window.resize(size);
            QWidget* surface = build(&window);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTest::qWait(120);
            const int band = tallestBand(surface);
            QVERIFY2(band <= gap, qPrintable(QStringLiteral("%1x%2: an empty band of %3 px in a %4 px surface (gaps %5)")
                                                 .arg(size.width())
                                                 .arg(size.height())
                                                 .arg(band)
                                                 .arg(surface->height())
                                                 .arg(gap)));
        }
    }

    // Under the rows of a page's card lies the card's own ground down to the
    // page's margin, in a wide window as in a tall one.
    void aPageCardReachesThePageFoot() {
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
            c_.set(screenScaleProvider, ScreenScale::forWindow(size));
            QWidget window;
            attachContainer(&window, c_);
            window.resize(size);
            QWidget* card = settingsCard(&window);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const int below = window.height() - card->mapTo(&window, QPoint(0, card->height())).y();
            QVERIFY2(below <= 16, qPrintable(QStringLiteral("%1x%2: the card ends %3 px above the window's foot")
                                                 .arg(size.width())
                                                 .arg(size.height())
                                                 .arg(below)));
        }
    }

    // Rows arriving in a search grow it from its foot and rows that go leave
    // its height: the field stays under the pointer; before any row it keeps
    // room for its empty state.
    void aSearchGrowsFromItsFoot() {
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
            c_.set(screenScaleProvider, ScreenScale::forWindow(size));
            QWidget window;
            attachContainer(&window, c_);
            window.resize(size);
            ModalPanel* panel = search(&window, 0);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTest::qWait(50);
            const QRect empty = panel->geometry();
            QVERIFY2(empty.height() >= 320, qPrintable(QStringLiteral("%1 px high with no rows").arg(empty.height())));
            auto* list = static_cast<QVBoxLayout*>(panel->findChild<QScrollArea*>(QStringLiteral("rows"))->widget()->layout());
            int last = empty.height();
            for (const int more : {3, 30}) {
                for (int i = 0; i < more; ++i) list->insertWidget(0, new QPushButton(QStringLiteral("Found"), list->parentWidget()));
                QTest::qWait(50);
                const QRect now = panel->geometry();
                QVERIFY2(now.top() == empty.top() && now.height() >= last,
                         qPrintable(QStringLiteral("%1x%2: with %3 more rows at %4..%5, empty at %6..%7")
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(more)
                                        .arg(now.top())
                                        .arg(now.bottom())
                                        .arg(empty.top())
                                        .arg(empty.bottom())));
                QVERIFY(now.bottom() < size.height() - 16);
                last = now.height();
            }
            QVERIFY2(last > empty.height(), "the search did not grow with its rows");
            // A narrower search or a filter typed: the rows go, the field stays put.
            while (list->count() > 1) {
                QLayoutItem* item = list->takeAt(0);
                delete item->widget();
                delete item;
            }
            QTest::qWait(50);
            QCOMPARE(panel->geometry(), QRect(empty.topLeft(), QSize(empty.width(), last)));
        }
    }
};

QTEST_MAIN(TallBandsTest)
#include "test_tall_bands.moc"
