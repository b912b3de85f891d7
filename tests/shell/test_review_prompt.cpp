// The review prompt: when it asks (games, cooldown, prompts per version,
// final answers), the thresholds after a won game, the flow through its three
// dialogs and what each answer stores, and the dialogs themselves.
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "shell/popups/modal_layer.h"
#include "shell/review/review_dialogs.h"
#include "shell/review/review_prompt_service.h"
#include "shell/theme.h"
#include "screen_check.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace pelvaro;

namespace {

// A fixed clock makes the cooldown rows exact; prompt dates are counted back from this moment.
const QDateTime kNow = QDateTime(QDate(2026, 3, 10), QTime(12, 0));

// A fresh environment for one test or data row, so stored counts and answers cannot leak into the
// next. Member order matters: the store needs the directory's path, the container and service need
// the store, and the window comes last so that it and its child dialogs are destroyed before the
// service and the container.
struct World {
    QTemporaryDir dir;
    std::shared_ptr<LocalStore> store = std::make_shared<LocalStore>(dir.path());
    QDateTime now = kNow;
    QString version = QStringLiteral("1.0.12");
    ProviderContainer c{std::vector<Override>{
        appLocalizationsProvider.overrideWithValue(&AppLocalizations::load(QStringLiteral("vi"))),
        popupTimingProvider.overrideWithValue(PopupTiming{0, 1}),
        localStoreProvider.overrideWithValue(store),
    }};
    // Both lambdas read the members at each call, so a test can change version after construction
    // and the service sees the new value.
    ReviewPromptService service{store, [this] { return now; }, [this] { return version; }};
    QWidget window;

    World() {
        setDefaultContainer(&c);
        attachContainer(&window, c);
        window.resize(900, 640);
        // Has to follow the resize, because the scale is worked out from the window's current
        // size.
        c.set(screenScaleProvider, ScreenScale::forWindow(window.size()));
        window.show();
        // On failure this only leaves the constructor; the failure is recorded, but the test body
        // still runs.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    ~World() { setDefaultContainer(nullptr); }
    // Writes the counter straight into the store, so a test can start at any number of games
    // without playing them through the service.
    void games(int n) { store->setInt(ReviewPromptService::kGamesKey, n); }
    template <class T>
    T* shown() {
        T* found = nullptr;
        // QTRY_VERIFY contains a bare return, which would not compile in a function returning a
        // pointer, hence the lambda. It keeps processing events until the dialog appears; after a
        // timeout the failure is recorded and the result is null.
        [&] { QTRY_VERIFY((found = window.findChild<T*>())); }();
        return found;
    }
    void click(QWidget* root, const QString& name) {
        auto* b = root->findChild<QPushButton*>(name);
        QVERIFY2(b, qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // A layer that is closed but not yet deleted still counts as open, so callers poll this with
    // QTRY_VERIFY instead of testing it once.
    bool noDialogOpen() { return !window.findChild<ModalLayer*>(); }
};

}  // namespace

// The service returns a future that finishes only when the last dialog of the flow has closed. The
// tests start a flow, act on the dialogs through the window's children, then wait for that future.
class ReviewPromptTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        AppFonts::load();
    }

    void eligibility_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("games");
        QTest::addColumn<int>("hoursSincePrompt");  // -1: never prompted
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("lastVersion");  // "-": none stored
        QTest::addColumn<bool>("eligible");
        QTest::addColumn<int>("countAfter");
        QTest::addColumn<QString>("versionAfter");
        QTest::newRow("4 games") << "none" << 4 << -1 << 0 << "-" << false << 0 << "-";
        // Five games is the lowest number that qualifies. The check itself stores the running
        // version, which later lets an update be recognised.
        QTest::newRow("5 games, first prompt records the version") << "none" << 5 << -1 << 0 << "-" << true << 0
                                                                    << "1.0.12";
        // 167 hours is 6 × 24 + 23, one hour short of the cooldown; the next row's 168 is exactly
        // 7 × 24 and already enough.
        QTest::newRow("6 days 23 hours") << "none" << 9 << 167 << 1 << "1.0.12" << false << 1 << "1.0.12";
        QTest::newRow("7 days") << "none" << 9 << 168 << 1 << "1.0.12" << true << 1 << "1.0.12";
        // 500 hours is well past the cooldown, so only the limit of three prompts can refuse here.
        QTest::newRow("three prompts, same version") << "none" << 9 << 500 << 3 << "1.0.12" << false << 3 << "1.0.12";
        // The stored 1.0.11 differs from the running 1.0.12, so the count starts again at 0 and
        // the new version is stored.
        QTest::newRow("three prompts, updated: count reset")
            << "none" << 9 << 500 << 3 << "1.0.11" << true << 0 << "1.0.12";
        // Without a stored version an update cannot be recognised, so the limit holds and the
        // check leaves the store as it was.
        QTest::newRow("three prompts, no version: nothing written") << "none" << 9 << 500 << 3 << "-" << false << 3
                                                                    << "-";
        // A final answer outweighs everything else: 50 games and no earlier prompt still do not
        // qualify.
        QTest::newRow("rated") << "rated" << 50 << -1 << 0 << "-" << false << 0 << "-";
        QTest::newRow("gave feedback") << "gave_feedback" << 50 << -1 << 0 << "-" << false << 0 << "-";
    }
    void eligibility() {
        QFETCH(QString, status);
        QFETCH(int, games);
        QFETCH(int, hoursSincePrompt);
        QFETCH(int, count);
        QFETCH(QString, lastVersion);
        World w;
        w.service.setStatus(status);
        w.games(games);
        // A negative value leaves the date unset, which is how a player who was never prompted
        // looks. Otherwise 168 hours becomes 604800 seconds before kNow.
        if (hoursSincePrompt >= 0) w.service.setLastPromptDate(kNow.addSecs(-qint64(hoursSincePrompt) * 3600));
        w.service.setPromptCount(count);
        if (lastVersion != "-") w.service.setLastVersion(lastVersion);
        // Must come before the two checks below, because isEligible may itself reset the count and
        // store the version.
        QTEST(w.service.isEligible(), "eligible");
        QTEST(w.service.getPromptCount(), "countAfter");
        QTEST(w.service.getLastVersion().value_or("-"), "versionAfter");
    }

    void unreadableDateAndVersion() {
        World w;
        w.store->setString(ReviewPromptService::kDateKey, "yesterday");
        // A stored text that is not a date reads as no date at all, the same as never having been
        // prompted.
        QVERIFY(!w.service.getLastPromptDate());
        w.version.clear();
        // An empty running version is replaced by 1.0.0.
        QCOMPARE(w.service.currentVersion(), QString("1.0.0"));
        w.service.setLastVersion("2.0.0");
        // Setting an empty version removes the key instead of storing an empty string, so the
        // 2.0.0 written just before is gone.
        w.service.setLastVersion("");
        QVERIFY(!w.store->contains(ReviewPromptService::kVersionKey));
    }

    void thresholdsAfterAWonGame_data() {
        QTest::addColumn<int>("games");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<bool>("asked");
        QTest::newRow("online, 20 moves, 4 games") << 4 << 20 << 15 << false;
        QTest::newRow("online, 20 moves, 5 games") << 5 << 20 << 15 << true;
        QTest::newRow("online, 14 moves") << 5 << 14 << 15 << false;
        // The threshold is inclusive: 15 moves against 15 asks, 14 does not.
        QTest::newRow("online, 15 moves") << 5 << 15 << 15 << true;
        QTest::newRow("AI, 10 moves") << 5 << 10 << 10 << true;
        // Zero means the number of moves is not known, and the threshold is then skipped; compared
        // as a number, 0 would fall below 15.
        QTest::newRow("no move count") << 5 << 0 << 15 << true;
    }
    void thresholdsAfterAWonGame() {
        QFETCH(int, games);
        QFETCH(int, moves);
        QFETCH(int, threshold);
        QFETCH(bool, asked);
        World w;
        w.games(games);
        QFuture<void> done = w.service.maybeShowAfterGame(&w.window, moves, threshold);
        // When no dialog is expected there is nothing to poll for, so the test gives one a fixed
        // time to appear.
        QTest::qWait(30);
        QCOMPARE(bool(w.window.findChild<ReviewSurveyDialog*>()), asked);
        // The prompt is counted as soon as the survey is shown, before any answer is given.
        QCOMPARE(w.service.getPromptCount(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(w.service.getLastPromptDate(), std::optional(kNow));
            // Closes the survey without an answer; the future would otherwise stay unfinished.
            // Where nothing was asked it finishes by itself.
            QTest::keyClick(w.window.findChild<ModalLayer*>(), Qt::Key_Escape);
        }
        QTRY_VERIFY(done.isFinished());
    }

    void answers_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("next");  // the dialog that follows, "" for none
        QTest::newRow("stay with the app") << "surveyPositive" << "rated" << "ReviewRatingDialog";
        QTest::newRow("not quite satisfied") << "surveyNegative" << "gave_feedback" << "ReviewSuggestionDialog";
        QTest::newRow("later") << "surveyLater" << "none" << "";
    }
    void answers() {
        QFETCH(QString, button);
        QFETCH(QString, next);
        World w;
        w.games(5);
        QFuture<void> done = w.service.maybeShowAfterGame(&w.window, 20, 15);
        auto* survey = w.shown<ReviewSurveyDialog>();
        w.click(survey, button);
        if (!next.isEmpty()) {
            // The lookup goes by object name, so each follow-up dialog must carry its class name
            // as its object name.
            QTRY_VERIFY(w.window.findChild<QWidget*>(next));
            QVERIFY(!done.isFinished());
        }
        // The status is already stored while the follow-up dialog is open, so leaving that dialog
        // with Escape does not undo it. "Later" keeps "none", which lets the survey come back
        // after the cooldown.
        QTEST(w.service.getStatus(), "status");
        // Count and date stay recorded whatever the answer.
        QCOMPARE(w.service.getPromptCount(), 1);
        QCOMPARE(w.service.getLastPromptDate(), std::optional(kNow));
        if (auto* layer = w.window.findChild<ModalLayer*>(); layer && !next.isEmpty())
            QTest::keyClick(layer, Qt::Key_Escape);
        QTRY_VERIFY(done.isFinished());
        QTRY_VERIFY(w.noDialogOpen());
    }

    // Forcing shows the survey although no games are stored, and the positive answer, which
    // otherwise stores "rated", leaves no trace.
    void aForcedFlowWritesNothing() {
        World w;
        QFuture<void> done = w.service.showPrompt(&w.window, true);
        w.click(w.shown<ReviewSurveyDialog>(), "surveyPositive");
        auto* rating = w.shown<ReviewRatingDialog>();
        w.click(rating, "ratingCancel");
        QTRY_VERIFY(done.isFinished());
        for (const char* key : {ReviewPromptService::kCountKey, ReviewPromptService::kDateKey,
                                ReviewPromptService::kStatusKey, ReviewPromptService::kVersionKey,
                                ReviewPromptService::kGamesKey})
            QVERIFY2(!w.store->contains(key), key);
    }

    void escapeGivesNoAnswerAndTheBarrierOnlyClosesTheRating() {
        World w;
        QFuture<std::optional<ReviewSurveyResult>> answer = showReviewSurveyDialog(&w.window);
        auto* layer = w.window.findChild<ModalLayer*>();
        // The alpha is rounded to a whole number: 0.55 × 255 = 140.25 gives 140, and the rating's
        // 0.60 × 255 gives 153.
        QCOMPARE(layer->options().barrier.alpha(), qRound(0.55 * 255));
        // A click near the layer's corner, aimed at the barrier. The survey and the suggestion
        // dialog ignore it, while the rating closes on it.
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::qWait(30);
        QVERIFY(!answer.isFinished());
        QTest::keyClick(layer, Qt::Key_Escape);
        QTRY_VERIFY(answer.isFinished());
        QCOMPARE(answer.result(), std::nullopt);
        // The old layer must be gone before the next dialog opens, or the findChild below could
        // return it instead of the new one.
        QTRY_VERIFY(w.noDialogOpen());

        QFuture<QVariant> rated = showReviewRatingDialog(&w.window);
        layer = w.window.findChild<ModalLayer*>();
        QCOMPARE(layer->options().barrier.alpha(), qRound(0.60 * 255));
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(rated.isFinished());
        QTRY_VERIFY(w.noDialogOpen());

        QFuture<QVariant> suggested = showReviewSuggestionDialog(&w.window);
        layer = w.window.findChild<ModalLayer*>();
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::qWait(30);
        QVERIFY(!suggested.isFinished());
        QTest::keyClick(layer, Qt::Key_Escape);
        QTRY_VERIFY(suggested.isFinished());
    }

    void starsAndSuggestionText() {
        World w;
        // Built directly on the window, without a modal layer or the service. As a local declared
        // after the world it is destroyed first and leaves its parent; in the opposite order the
        // window would delete an object on the stack.
        ReviewRatingDialog rating(&w.window);
        auto* submit = rating.findChild<QPushButton*>("ratingSubmit");
        QVERIFY(!submit->isEnabled());
        // Star names count from 0 and ratings from 1, and the last click wins: star2 gives 3, then
        // star0 lowers it to 1. Only the first star is filled afterwards.
        QTest::mouseClick(rating.findChild<QPushButton*>("star2"), Qt::LeftButton);
        QTest::mouseClick(rating.findChild<QPushButton*>("star0"), Qt::LeftButton);
        QCOMPARE(rating.rating(), 1);
        QCOMPARE(rating.findChild<QPushButton*>("star0")->text(), QString("★"));
        QCOMPARE(rating.findChild<QPushButton*>("star1")->text(), QString("☆"));
        QVERIFY(submit->isEnabled());
        submit->click();
        QVERIFY(rating.submitted());
        QCOMPARE(rating.findChild<QLabel*>("ratingThanksLine")->text(),
                 QString("1 ★ — sao — đánh giá đã được ghi nhận"));

        ReviewSuggestionDialog suggestion(&w.window);
        // Text of spaces alone counts as empty, so sending does nothing and the dialog can still
        // be used.
        suggestion.editor()->setPlainText("   ");
        suggestion.findChild<QPushButton*>("suggestionSend")->click();
        QVERIFY(!suggestion.submitted());
        // The editor cuts longer text to 500 characters as it is set, so 600 never reach the send
        // button.
        suggestion.editor()->setPlainText(QString(600, 'x'));
        QCOMPARE(suggestion.editor()->toPlainText().size(), 500);
        suggestion.findChild<QPushButton*>("suggestionSend")->click();
        QVERIFY(suggestion.submitted());
    }

    // Texts set once by id follow a language switch made while the dialog is open.
    void textsFollowLanguageSwitch() {
        World w;
        ReviewSurveyDialog survey(&w.window);
        ReviewSuggestionDialog suggestion(&w.window);
        auto* later = survey.findChild<QPushButton*>("surveyLater");
        auto* send = suggestion.findChild<QPushButton*>("suggestionSend");
        QCOMPARE(later->text(), QString("Để sau"));
        QCOMPARE(send->text(), QString("Gửi góp ý"));
        QCOMPARE(suggestion.editor()->placeholderText(), QString("Chia sẻ cảm nhận của bạn..."));
        // No events are processed between the switch and the checks, so the texts have to change
        // within this call, even in dialogs that were never shown.
        w.c.set(appLocalizationsProvider, &AppLocalizations::english());
        QCOMPARE(later->text(), QString("Later"));
        QCOMPARE(send->text(), QString("Send feedback"));
        QCOMPARE(suggestion.editor()->placeholderText(), QString("Share your thoughts..."));
        w.c.set(appLocalizationsProvider, &AppLocalizations::vietnamese());
        QCOMPARE(later->text(), QString("Để sau"));
    }

    void screenshots() {
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        const AppVisualStyle styles[] = {AppVisualStyle::classic, AppVisualStyle::jade, AppVisualStyle::royal};
        for (const char* language : {"vi", "en"})
            for (Brightness brightness : {Brightness::light, Brightness::dark})
                for (AppVisualStyle style : styles) {
                    // The check switches the variants itself: the first world is enough.
                    if (testsupport::layoutCheckSkips({QString(language), brightness == Brightness::dark ? "dark" : "light",
                                                       visualStyleStorageKey(style)}))
                        continue;
                    // A new world for each combination of two languages, two brightnesses and
                    // three styles, twelve when none is skipped.
                    World w;
                    w.c.set(appLocalizationsProvider, &AppLocalizations::load(language));
                    w.c.read(themeControllerProvider)->setBrightness(brightness);
                    w.c.set(visualStyleProvider, style);
                    // Follows the brightness change because the colours are read from the
                    // controller at this moment.
                    AppTheme::apply(*qApp, w.c.read(themeControllerProvider)->colors());
                    const QString tag = QString("%1_%2_%3").arg(language, brightnessName(brightness),
                                                               visualStyleStorageKey(style));
                    auto grab = [&](const QString& name) {
                        // Gives the dialog time to be laid out and painted before the window is
                        // grabbed.
                        QTest::qWait(40);
                        testsupport::saveScreenIfAsked(w.window, w.window.grab().toImage(), "review_" + name + "_" + tag + ".png");
                    };
                    // Waits until the layer is really gone, so that the next dialog is the only
                    // one found and the only one in the picture.
                    auto closeAll = [&] {
                        if (auto* layer = w.window.findChild<ModalLayer*>()) QTest::keyClick(layer, Qt::Key_Escape);
                        QTRY_VERIFY(w.noDialogOpen());
                    };
                    (void)showReviewSurveyDialog(&w.window);
                    grab("survey");
                    closeAll();
                    (void)showReviewRatingDialog(&w.window);
                    auto* rating = w.shown<ReviewRatingDialog>();
                    rating->setRating(4);
                    grab("rating");
                    // The thanks view replaces the stars within the same dialog, so it is grabbed
                    // next without opening anything and still has to be closed.
                    rating->submit();
                    grab("rating_thanks");
                    closeAll();
                    (void)showReviewSuggestionDialog(&w.window);
                    auto* suggestion = w.shown<ReviewSuggestionDialog>();
                    // language is a plain character pointer; comparing it with a QString compares
                    // the text and not the address.
                    suggestion->editor()->setPlainText(language == QString("vi") ? "Thêm chế độ cờ úp nhanh"
                                                                                 : "Add a faster hidden-piece mode");
                    grab("suggestion");
                    suggestion->send();
                    grab("suggestion_thanks");
                    closeAll();
                }
    }
};

QTEST_MAIN(ReviewPromptTest)
#include "test_review_prompt.moc"
