/*
 * Creates notices and keeps the pending list that presenters watch. The NoticeList helpers build a
 * notice and pass it to the container's notifier, which drops recent repeats, gives it a serial
 * and publishes the new list. Adding and dismissing both work on a copy and end in publish(), the
 * one place that replaces the list and emits changed().
 */
#include "shell/popups/notices.h"

#include "core/app_localizations.h"

namespace pelvaro {

// The level is part of the id, so the same keys at another level count as a different notice:
// "notice_error" with "try_again_later" gives "notice_error_try_again_later_error".
AppNotice AppNotice::create(NoticeLevel level, const QString& messageKey, const QString& titleKey, bool deduplicate) {
    AppNotice n;
    n.id = titleKey + QLatin1Char('_') + messageKey + QLatin1Char('_') + enumName(level);
    n.level = level;
    n.titleKey = titleKey;
    n.messageKey = messageKey;
    n.deduplicate = deduplicate;
    return n;
}

QString AppNotice::toString() const {
    return QStringLiteral("AppNotice(id: ") + id + QStringLiteral(", level: ") + enumText(level) +
           QStringLiteral(", titleKey: ") + titleKey + QStringLiteral(", surface: ") + enumText(surface) +
           QStringLiteral(")");
}

NoticeListNotifier::NoticeListNotifier(Clock clock, QObject* parent)
    : QObject(parent), clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })) {}

// Notices without the flag neither check nor record a time. With it, an id accepted at 0 ms is
// refused at 2999 and accepted at 3000; a refusal leaves the recorded time alone, so steady
// repeats still get through.
bool NoticeListNotifier::add(AppNotice notice) {
    if (notice.deduplicate) {
        const QDateTime now = clock_();
        const auto it = lastShown_.constFind(notice.id);
        if (it != lastShown_.cend() && it->msecsTo(now) < 3000) return false;
        lastShown_.insert(notice.id, now);
        // Entries past the window can no longer block anything, so dropping them keeps the table
        // small. The one just inserted has age 0 and stays.
        for (auto e = lastShown_.begin(); e != lastShown_.end();) {
            if (e->msecsTo(now) > 3000) e = lastShown_.erase(e);
            else ++e;
        }
    }
    // Numbers start at 1 and go only to accepted notices; any serial the caller set is
    // overwritten.
    notice.serial = nextSerial_++;
    QVector<AppNotice> next = notices_;
    next.append(notice);
    publish(std::move(next));
    return true;
}

// The time recorded for de-duplication stays, so dismissing a notice does not let it return early.
void NoticeListNotifier::dismiss(int index) {
    if (index < 0 || index >= notices_.size()) return;
    QVector<AppNotice> next = notices_;
    next.removeAt(index);
    publish(std::move(next));
}

void NoticeListNotifier::dismissSerial(quint64 serial) {
    for (int i = 0; i < notices_.size(); ++i)
        if (notices_[i].serial == serial) {
            // Returns at once because dismiss() has replaced the list being walked.
            dismiss(i);
            return;
        }
}

void NoticeListNotifier::publish(QVector<AppNotice> next) {
    // Stored before the signal, so a receiver that calls notices() sees the same list.
    notices_ = std::move(next);
    emit changed(notices_);
}

namespace NoticeList {

void add(ProviderContainer* container, const AppNotice& notice) {
    if (!container) return;
    try {
        container->read(noticeListProvider)->add(notice);
    } catch (...) {
        // A notice that cannot be added is lost; callers never see a failure.
    }
}

void addError(ProviderContainer* container, const QString& messageKey, const QString& titleKey) {
    add(container, AppNotice::create(NoticeLevel::error, messageKey, titleKey, true));
}

void addWarning(ProviderContainer* container) {
    add(container, AppNotice::create(NoticeLevel::warning, QStringLiteral("try_again_later"),
                                     QStringLiteral("notice_warning")));
}

}  // namespace NoticeList

// Unknown keys come back unchanged, so a caller can pass a finished title.
QString noticeCardTitle(const QString& titleKey) {
    if (titleKey == QLatin1String("notice_info")) return /*% "Notice" */ qtTrId("common_notice");
    if (titleKey == QLatin1String("notice_success")) return /*% "Success" */ qtTrId("common_success");
    if (titleKey == QLatin1String("notice_warning")) return /*% "Warning" */ qtTrId("common_warning");
    if (titleKey == QLatin1String("notice_error")) return /*% "Error" */ qtTrId("common_error");
    return titleKey;
}

}  // namespace pelvaro

#include "moc_notices.cpp"
