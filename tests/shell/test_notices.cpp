/*
 * Checks the list of short notices: how ids are formed, when a repeated notice is suppressed, how
 * notices are dismissed, and how they are added through a container. Time comes from a function
 * passed to the list, so the window tests move a variable instead of waiting. Suppression concerns
 * only notices flagged for it and compares ids within a time window; accepted flagged notices
 * leave a record, which is pruned once it is too old.
 */
#include <QtTest>

#include "shell/popups/notices.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"

using namespace pelvaro;

class NoticesTest : public QObject {
    Q_OBJECT
    ProviderContainer texts_;  // the default scope: its table gives the Vietnamese texts
private slots:
    void initTestCase() {
        // Set before the first title is looked up, since cardTitles() reads its texts through the
        // default container.
        texts_.set(appLocalizationsProvider, &AppLocalizations::vietnamese());
        setDefaultContainer(&texts_);
    }
    // The default container is a bare pointer to a member of this object, so it is cleared before
    // that member goes.
    void cleanupTestCase() { setDefaultContainer(nullptr); }
    void idAndTextForm() {
        const AppNotice n = AppNotice::create(NoticeLevel::error, "player_profile_load_failed", "error");
        // Level and title key are both "error" here, so this id does not show their order. The one
        // checked in addingFromAnywhere() does: title key, message key, level.
        QCOMPARE(n.id, QString("error_player_profile_load_failed_error"));
        QCOMPARE(n.toString(), QString("AppNotice(id: error_player_profile_load_failed_error, level: NoticeLevel.error, "
                                       "titleKey: error, surface: NoticeSurface.snackbar)"));
        QVERIFY(!n.deduplicate);
        QCOMPARE(n.dedupWindowMs, 3000);
    }

    void deduplicationWindow_data() {
        QTest::addColumn<QList<int>>("offsetsMs");  // when each identical flagged notice is added
        QTest::addColumn<int>("shown");
        QTest::newRow("1 s apart") << QList<int>{0, 1000} << 1;
        QTest::newRow("2 s apart") << QList<int>{0, 2000} << 1;
        // The window is open at its end: after exactly 3000 ms the notice is shown again, at 2999
        // ms not yet.
        QTest::newRow("exactly 3.0 s apart") << QList<int>{0, 3000} << 2;
        QTest::newRow("2.999 s apart") << QList<int>{0, 2999} << 1;
        // 0 is shown and 2000 suppressed. A suppressed notice does not restart the window, so 3500
        // is measured from 0 and shown: 2 in all.
        QTest::newRow("third after 3.5 s") << QList<int>{0, 2000, 3500} << 2;
        // 0 and 3500 are shown; 5000 is only 1500 after the last one shown and is dropped; 6500 is
        // 3000 after it and is shown: 3 in all.
        QTest::newRow("window restarts at each acceptance") << QList<int>{0, 3500, 5000, 6500} << 3;
    }
    void deduplicationWindow() {
        QFETCH(QList<int>, offsetsMs);
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
        QDateTime now = start;
        // The clock reads now by reference, so each change of now is the list's next time.
        NoticeListNotifier list([&] { return now; });
        for (int offset : offsetsMs) {
            now = start.addMSecs(offset);
            list.add(AppNotice::create(NoticeLevel::error, "try_again_later", "notice_error", true));
        }
        QTEST(int(list.notices().size()), "shown");
    }

    void onlyFlaggedNoticesAreDeduplicated() {
        QDateTime now = QDateTime::currentDateTime();
        NoticeListNotifier list([&] { return now; });
        for (int i = 0; i < 3; ++i)
            list.add(AppNotice::create(NoticeLevel::info, "try_again_later", "notice_info"));
        QCOMPARE(list.notices().size(), 3);
        // Notices without the flag leave no record, so they do not make the table of shown times
        // grow.
        QCOMPARE(list.lastShownCount(), 0);
        // Same keys, other level: another id, no suppression.
        list.add(AppNotice::create(NoticeLevel::error, "k", "t", true));
        list.add(AppNotice::create(NoticeLevel::warning, "k", "t", true));
        QCOMPARE(list.notices().size(), 5);
        // Old entries are pruned when a new flagged notice is accepted.
        now = now.addMSecs(3001);
        // At 3001 ms both records for "k" are past the window and go, leaving just the one for
        // "other".
        list.add(AppNotice::create(NoticeLevel::error, "other", "t", true));
        QCOMPARE(list.lastShownCount(), 1);
    }

    void dismissByIndexAndSerial() {
        NoticeListNotifier list;
        QSignalSpy changed(&list, &NoticeListNotifier::changed);
        for (const char* key : {"a", "b", "c"}) list.add(AppNotice::create(NoticeLevel::info, key, "notice_info"));
        // Indexes outside 0 to 2 are ignored without a signal: changed still stands at the 3
        // additions.
        list.dismiss(-1);
        list.dismiss(3);
        QCOMPARE(list.notices().size(), 3);
        QCOMPARE(changed.count(), 3);
        // A serial stays with its notice while indexes shift, so a late dismissal cannot hit a
        // neighbour.
        const quint64 middle = list.notices()[1].serial;
        list.dismissSerial(middle);
        QCOMPARE(list.notices().size(), 2);
        QCOMPARE(list.notices()[0].messageKey, QString("a"));
        QCOMPARE(list.notices()[1].messageKey, QString("c"));
        list.dismissSerial(middle);  // already gone
        QCOMPARE(list.notices().size(), 2);
    }

    void addingFromAnywhere() {
        ProviderContainer container;
        NoticeList::addError(&container, "try_again_later", "notice_error");
        NoticeList::addError(&container, "try_again_later", "notice_error");
        NoticeList::addWarning(&container);
        NoticeList::addWarning(&container);
        NoticeList::add(nullptr, AppNotice::create(NoticeLevel::info, "x", "y"));  // lost, no failure
        const auto notices = container.read(noticeListProvider)->notices();
        // Both errors stay, as addError() does not deduplicate; the two warnings become one: 2 + 1
        // = 3.
        QCOMPARE(notices.size(), 3);
        QCOMPARE(notices[1].id, QString("notice_warning_try_again_later_warning"));
    }

    void cardTitles() {
        QCOMPARE(noticeCardTitle("notice_error"), QString::fromUtf8("Lỗi"));
        QCOMPARE(noticeCardTitle("notice_info"), QString::fromUtf8("Thông báo"));
        QCOMPARE(noticeCardTitle("notice_success"), QString::fromUtf8("Thành công"));
        QCOMPARE(noticeCardTitle("notice_warning"), QString::fromUtf8("Cảnh báo"));
        // A key without a card title of its own comes back unchanged.
        QCOMPARE(noticeCardTitle("error"), QString("error"));
    }
};

QTEST_GUILESS_MAIN(NoticesTest)
#include "test_notices.moc"
