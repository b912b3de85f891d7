// The support dialog against the development server: the report's parts as
// the server parses them, compressed screenshots and their clean-up, one
// request per report, every failure keeping the form, a dialog closed during
// an upload, and the contact links (only web and mail links open).
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "devserver/bug_report_module.h"
#include "devserver/dev_server.h"
#include "services/app_config_service.h"
#include "services/app_version.h"
#include "services/network_providers.h"
#include "shared/media/image_file_picker.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/popups/toast_stack.h"
#include "shell/theme.h"
#include "telemetry/feedback/support_feedback_dialog.h"
#include "screen_check.h"

#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QComboBox>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace pelvaro;
using devserver::DevServer;
using devserver::Fault;

namespace {

// Hands out the files queued by the test.
class QueuedPicker : public ImageFilePicker {
public:
    QStringList queue;
    // Takes one path for each call. An empty queue gives no path, like a picker closed without a
    // choice, and the future is finished at once, so no real file dialog opens.
    QFuture<std::optional<QString>> pickImage(QWidget*) override {
        std::optional<QString> next;
        if (!queue.isEmpty()) next = queue.takeFirst();
        return QtFuture::makeReadyFuture(next);
    }
};

// Records what the desktop would have opened.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to be a slot that takes a QUrl: QDesktopServices finds it by its name, the "open" given
    // to setUrlHandler.
    void open(const QUrl& url) { opened.append(url); }
};

// The format is passed apart from the name, so a test can write a PNG into a file called .webp. A
// failed save aborts the run, as the tests would otherwise go on with a path to nothing.
QString makeImage(const QString& dir, const QString& name, QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 110, 160));
    for (int y = 0; y < size.height(); y += 97) image.setPixelColor(size.width() / 2, y, Qt::white);
    const QString path = QDir(dir).filePath(name);
    if (!image.save(path, format)) qFatal("cannot write a test image");
    return path;
}

// A picture with something to see, for the screenshots.
QString makePicture(const QString& dir, const QString& name, QSize size, QColor a, QColor b) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(image.rect(), g);
    p.setPen(QPen(Qt::white, 6));
    p.drawEllipse(image.rect().adjusted(size.width() / 4, size.height() / 4, -size.width() / 4, -size.height() / 4));
    // The painter has to finish before the image is saved from under it.
    p.end();
    const QString path = QDir(dir).filePath(name);
    image.save(path);
    return path;
}

// Names the compressed copies still lying in dir. The tests expect an empty list once a report has
// been sent, has failed or was abandoned.
QStringList compressedLeft(const QString& dir) {
    return QDir(dir).entryList({"compressed_*"}, QDir::Files);
}

// The window comes after the container and is destroyed before it; the server is declared first
// and so outlives both.
struct World {
    DevServer server;
    QTemporaryDir dir, tmp;
    // Read while the members are initialised, before the constructor's body changes the variable,
    // so the destructor can put the old value back.
    QByteArray oldTmp = qgetenv("TMPDIR");
    std::shared_ptr<QueuedPicker> picker = std::make_shared<QueuedPicker>();
    std::unique_ptr<ProviderContainer> c;
    QWidget window;
    NoticePresenter* presenter = nullptr;

    explicit World(const QString& language = "vi") {
        // Sends temporary files to a directory of this test alone, so whatever compressed file is
        // found there was left behind by the dialog under test.
        qputenv("TMPDIR", tmp.path().toUtf8());
        // Port 0 lets the system choose a free port, which is why the address is asked for only
        // after listening.
        if (!server.listen(0)) qFatal("no port");
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = server.httpUrl();
        settings->supportMail = "help@pelvaro.example";
        settings->fanPageUrl = "https://fan.example/page";
        settings->communityGroupUrl = "https://group.example/g";
        settings->telegramUrl = "https://t.example/channel";
        c = std::make_unique<ProviderContainer>(std::vector<Override>{
            deploymentSettingsProvider.overrideWithValue(settings),
            localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path())),
            appLocalizationsProvider.overrideWithValue(&AppLocalizations::load(language)),
            popupTimingProvider.overrideWithValue(PopupTiming{0, 1}),
            imageFilePickerProvider.overrideWithValue(picker),
            appVersionProvider.overrideWith(
                [](Ref&) { return QtFuture::makeReadyFuture(PackageInfo{"1.0.12", "55"}); }),
        });
        setDefaultContainer(c.get());
        // The report carries the version, so it has to be loaded before a test can submit.
        QTRY_VERIFY(c->read(appVersionProvider).hasValue());
        attachContainer(&window, *c);
        window.resize(1000, 760);
        c->set(screenScaleProvider, ScreenScale::forWindow(window.size()));
        presenter = new NoticePresenter(&window, c->read(noticeListProvider));
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    ~World() {
        setDefaultContainer(nullptr);
        qputenv("TMPDIR", oldTmp);
    }
    SupportFeedbackDialog* open() { return showSupportFeedbackDialog(*c, &window); }
    void fill(SupportFeedbackDialog* d, const QString& title, const QString& description, BugCategory category) {
        d->titleField()->setText(title);
        d->descriptionField()->setPlainText(description);
        d->setCategory(category);
    }
    QVector<AppNotice> notices() const { return c->read(noticeListProvider)->notices(); }
    // Looks for the dialog among the window's children, so a closed one counts as open until it is
    // deleted. Tests therefore wait for this to turn false instead of checking it once.
    bool dialogOpen() const { return window.findChild<SupportFeedbackDialog*>() != nullptr; }
};

}  // namespace

class SupportFeedbackTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFonts::load(); }

    void reportWithTwoScreenshotsReachesTheServer() {
        World w;
        // One picture above the size limit and one below it: 4000 x 3000 arrives scaled by 0.3 to
        // 1200 x 900, and 800 x 600 arrives unchanged.
        const QString big = makeImage(w.dir.path(), "photo.png", {4000, 3000}, "PNG");
        const QString small = makeImage(w.dir.path(), "shot.jpg", {800, 600}, "JPEG");
        SupportFeedbackDialog* d = w.open();
        // The blanks around both texts are there to be trimmed; the server has to receive "Lag"
        // and "x".
        w.fill(d, " Lag ", " x ", BugCategory::network);
        w.picker->queue = {big, small};
        d->pickImage();
        // The first picture has to be listed before the next is picked, so that the order of the
        // two is certain.
        QTRY_COMPARE(d->images().size(), 1);
        d->pickImage();
        QTRY_COMPARE(d->images(), (QStringList{big, small}));
        // A second press before the first request is out sends nothing more.
        auto* submit = d->findChild<QPushButton*>("submitReport");
        QTest::mouseClick(submit, Qt::LeftButton);
        // Called directly, so that the second attempt does not depend on whether the button still
        // takes clicks. One report on the server shows that it was ignored.
        d->submitBugReport();
        QVERIFY(d->isSubmitting());
        // Covers the compression of the large picture as well as the upload, hence the long limit.
        QTRY_VERIFY_WITH_TIMEOUT(!w.dialogOpen(), 20000);
        QCOMPARE(w.server.bugReports().reports().size(), 1);

        const auto& report = w.server.bugReports().reports().first();
        QStringList names;
        for (const auto& p : report.parts) names << p.name;
        // The order counts too, and each picture is a part of its own under the same name
        // "images".
        QCOMPARE(names, (QStringList{"title", "category", "description", "app_version", "device_info", "images", "images"}));
        QCOMPARE(report.part("title")->bytes, QByteArray("Lag"));
        QCOMPARE(report.part("category")->bytes, QByteArray("network"));
        QCOMPARE(report.part("description")->bytes, QByteArray("x"));
        QCOMPARE(report.part("app_version")->bytes, QByteArray("1.0.12+55"));
        // A text part must carry no file name, or the server would take it for an upload.
        QVERIFY(!report.part("title")->fileName);
        const QByteArray device = report.part("device_info")->bytes;
        // The device details have to be compact JSON, with no blank after a colon or a comma.
        QVERIFY2(!device.contains(": ") && !device.contains(", "), device.constData());
        // The ordered type keeps the keys as they were sent; the plain one would sort them and the
        // check of their order would be lost.
        const auto info = nlohmann::ordered_json::parse(device.toStdString());
        QStringList keys;
        for (auto it = info.begin(); it != info.end(); ++it) keys << QString::fromStdString(it.key());
        QCOMPARE(keys, (QStringList{"platform", "os_version", "locale", "qt_version"}));
        QCOMPARE(info["platform"].get<std::string>(), std::string("linux"));
        const auto images = report.partsNamed("images");
        // Numbered from 1 in the order picked. The first was a PNG, but the compressed copy is a
        // JPEG, so the name and the type follow the copy.
        QCOMPARE(images[0].fileName, std::optional<QString>("screenshot_1.jpg"));
        QCOMPARE(images[1].fileName, std::optional<QString>("screenshot_2.jpg"));
        QCOMPARE(images[0].contentType, QByteArray("image/jpeg"));
        QCOMPARE(images[1].contentType, QByteArray("image/jpeg"));
        QCOMPARE(images[0].imageSize, std::optional<QSize>(QSize(1200, 900)));
        QCOMPARE(images[1].imageSize, std::optional<QSize>(QSize(800, 600)));

        QCOMPARE(w.notices().size(), 1);
        QCOMPARE(w.notices()[0].messageKey, QString("Cảm ơn bạn đã báo lỗi!"));
        QCOMPARE(w.notices()[0].level, NoticeLevel::success);
        QCOMPARE(w.notices()[0].fill, QColor(0x2E7D32));
        QCOMPARE(compressedLeft(w.tmp.path()), QStringList());
    }

    void repliesAndFailures_data() {
        QTest::addColumn<int>("status");  // 0: no server, -1: stalled, -2: the upload stalls
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("success");
        // A reply without a body is still a success, thanked with the app's own longer text.
        QTest::newRow("empty 200 is delivered") << 200 << QByteArray()
                                                << "Cảm ơn bạn đã báo lỗi! Chúng tôi sẽ xem xét và xử lý sớm nhất có thể."
                                                << true;
        // Status 200 alone is not enough: a body that is not the expected JSON, such as a login
        // page put in between, has to count as a failure.
        QTest::newRow("a portal's page is no report") << 200 << QByteArray("<html>") << "Lỗi server. Vui lòng thử lại sau."
                                                      << false;
        // The server's own words are shown as they are, taken from "message" here and from "error"
        // in the next row.
        QTest::newRow("server message") << 500 << QByteArray(R"({"message": "Bảo trì"})") << "Bảo trì" << false;
        QTest::newRow("server error text") << 500 << QByteArray(R"({"error": "Hỏng"})") << "Hỏng" << false;
        QTest::newRow("plain 502") << 502 << QByteArray("bad gateway") << "Không thể gửi báo lỗi. Vui lòng thử lại."
                                   << false;
        // An id on its own, without the usual data around it, is proof enough of delivery.
        QTest::newRow("report id without data") << 201 << QByteArray(R"({"report_id": 9})") << "Cảm ơn bạn đã báo lỗi!"
                                                << true;
        QTest::newRow("stalled reply") << -1 << QByteArray() << "Không thể gửi báo lỗi. Vui lòng thử lại." << false;
        // The body stops moving after its first bytes: the send time-out, not the receive one.
        QTest::newRow("stalled upload") << -2 << QByteArray() << "Kết nối quá chậm. Vui lòng thử lại." << false;
        QTest::newRow("no server") << 0 << QByteArray() << "Không thể gửi báo lỗi. Vui lòng thử lại." << false;
    }
    void repliesAndFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        World w;
        // The first number limits the sending and the second the wait for the reply. The one under
        // test is 300 ms and the other 2000, so the intended limit is the one that runs out first.
        w.c->set(bugReportTimingProvider,
                 status == -2 ? BugReportService::Timing{300, 2000} : BugReportService::Timing{2000, 300});
        QString photo = makeImage(w.dir.path(), "p.png", {1600, 900}, "PNG");
        if (status == -2) {
            // No image, so it is sent as it is: more than the sockets' buffers hold.
            photo = QDir(w.dir.path()).filePath("capture.raw");
            QFile raw(photo);
            QVERIFY(raw.open(QIODevice::WriteOnly));
            // 24 MiB. A small body would vanish into the sockets' buffers and look sent although
            // the server had stopped reading, and then the wrong time-out would end it.
            raw.write(QByteArray(24 * 1024 * 1024, 'x'));
            raw.close();
            w.server.script("/api/bug-reports", Fault::bodyStalled());
        } else if (status > 0) {
            // The scripted answer takes the place of the server's normal one, so the row decides
            // both status and body.
            Fault f;
            f.status = status;
            f.body = body;
            w.server.script("/api/bug-reports", f);
        } else if (status < 0) {
            // Only -1 gets here, as -2 was handled above: the request arrives, but no answer
            // follows.
            w.server.script("/api/bug-reports", Fault::stalled());
        } else {
            // The settings still hold the old address, so the request goes to a port where nobody
            // listens any more.
            w.server.close();
        }
        // A success deletes the dialog, and the guarded pointer then turns null instead of
        // dangling.
        QPointer<SupportFeedbackDialog> d = w.open();
        w.fill(d, "Treo", "Bàn cờ đứng", BugCategory::gameplay);
        d->addImage(photo);
        d->submitBugReport();
        // Stops waiting when the dialog is gone or has finished submitting. The null test comes
        // first, as the last one uses the pointer.
        QTRY_VERIFY_WITH_TIMEOUT(!d || !w.dialogOpen() || !d->isSubmitting(), 15000);
        QTRY_COMPARE(w.notices().size(), 1);
        QTEST(w.notices()[0].messageKey, "message");
        QCOMPARE(w.notices()[0].level, success ? NoticeLevel::success : NoticeLevel::error);
        if (!success) {
            QCOMPARE(w.notices()[0].fill, QColor(0xC62828));
            // After a failure the dialog stays open with title, description, category and pictures
            // untouched, so the player can send again without typing it all once more.
            QVERIFY(w.dialogOpen());
            QCOMPARE(d->titleField()->text(), QString("Treo"));
            QCOMPARE(d->descriptionField()->toPlainText(), QString("Bàn cờ đứng"));
            QCOMPARE(d->category(), BugCategory::gameplay);
            QCOMPARE(d->images(), QStringList{photo});
        } else {
            QTRY_VERIFY(!w.dialogOpen());
        }
        // Checked for each row: the compressed copies have to go after a failure just as after a
        // success.
        QCOMPARE(compressedLeft(w.tmp.path()), QStringList());
    }

    // The same file picked twice shows twice but is one screenshot of the report.
    void aFilePickedTwiceIsSentOnce() {
        World w;
        const QString a = makeImage(w.dir.path(), "a.png", {300, 200}, "PNG");
        const QString b = makeImage(w.dir.path(), "b.jpg", {200, 300}, "JPEG");
        SupportFeedbackDialog* d = w.open();
        w.fill(d, "Hai lần", "Cùng một ảnh", BugCategory::ui);
        for (const QString& path : {a, b, a}) d->addImage(path);
        // The form keeps all three entries, and each gets its own remove button. Doubles are
        // dropped only when the report is put together.
        QCOMPARE(d->images(), (QStringList{a, b, a}));
        QTRY_COMPARE(d->findChildren<QToolButton*>(QRegularExpression("^removeImage")).size(), 3);
        d->submitBugReport();
        QTRY_VERIFY_WITH_TIMEOUT(!w.dialogOpen(), 15000);
        QCOMPARE(w.server.bugReports().reports().size(), 1);
        const auto images = w.server.bugReports().reports().first().partsNamed("images");
        QCOMPARE(images.size(), 2);
        // Numbering comes after the doubles are dropped, so the names run 1 and 2 without a gap,
        // in the order of first appearance.
        QCOMPARE(images[0].fileName, std::optional<QString>("screenshot_1.jpg"));
        QCOMPARE(images[0].imageSize, std::optional<QSize>(QSize(300, 200)));
        QCOMPARE(images[1].fileName, std::optional<QString>("screenshot_2.jpg"));
        QCOMPARE(images[1].imageSize, std::optional<QSize>(QSize(200, 300)));
        QCOMPARE(compressedLeft(w.tmp.path()), QStringList());
    }

    void closedDuringAnUploadShowsNothing() {
        World w;
        // The server will not answer, so the wait for the reply would run out after 400 ms, which
        // is after the dialog has been closed.
        w.c->set(bugReportTimingProvider, BugReportService::Timing{2000, 400});
        w.server.script("/api/bug-reports", Fault::stalled());
        SupportFeedbackDialog* d = w.open();
        w.fill(d, "a", "b", BugCategory::ui);
        d->addImage(makeImage(w.dir.path(), "p.jpg", {2000, 1000}, "JPEG"));
        d->submitBugReport();
        // The request has to have reached the server first; closing any earlier would not test an
        // upload under way.
        QTRY_VERIFY(!w.server.requestsTo("/api/bug-reports").isEmpty());
        QTest::mouseClick(d->findChild<QToolButton*>("supportClose"), Qt::LeftButton);
        QTRY_VERIFY(!w.dialogOpen());
        // Longer than the 400 ms limit, so a failure notice from the abandoned request would have
        // appeared by now.
        QTest::qWait(700);
        QVERIFY(w.notices().isEmpty());
        QCOMPARE(compressedLeft(w.tmp.path()), QStringList());
    }

    void formRules() {
        World w("en");
        SupportFeedbackDialog* d = w.open();
        // Blanks alone count as no title. The description is filled in, so the warning can only be
        // about the title.
        d->titleField()->setText("   ");
        d->descriptionField()->setPlainText("x");
        d->submitBugReport();
        d->titleField()->setText("t");
        // A line break is as empty as a blank. With the title now valid, the check moves on to the
        // description.
        d->descriptionField()->setPlainText("  \n ");
        d->submitBugReport();
        QVERIFY(w.server.bugReports().reports().isEmpty());
        const QString a = makeImage(w.dir.path(), "a.png", {60, 40}, "PNG");
        for (int i = 0; i < 3; ++i) d->addImage(a);  // the same file twice or more: separate entries
        // At three pictures the add button disappears, so the limit has to be tried through
        // pickImage() directly.
        QTRY_VERIFY(!d->findChild<QToolButton*>("addImage"));
        d->pickImage();
        QCOMPARE(d->images().size(), 3);
        QStringList texts;
        for (const auto& n : w.notices()) texts << n.messageKey;
        // One notice for each refused step, in the order of the steps, which also shows that
        // adding the three pictures raised none.
        QCOMPARE(texts, (QStringList{"Please enter bug title", "Please describe the bug details", "Maximum 3 images"}));
        // These are warnings, so their fill is amber and not the red of a failed upload.
        QCOMPARE(w.notices()[0].fill, QColor(0xF9A825));
        QTest::mouseClick(d->findChild<QToolButton*>("removeImage1"), Qt::LeftButton);
        QCOMPARE(d->images().size(), 2);
        // Back at two pictures there is room again, and the button has to return.
        QTRY_VERIFY(d->findChild<QToolButton*>("addImage"));
    }

    void uncompressedOriginalsKeepTheirOwnNameAndType_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("type");
        // The bytes are no known image, so the type falls back to the general one, while the
        // extension is taken from the file's name.
        QTest::newRow("unknown bytes") << "notes.txt" << QByteArray("hello") << "screenshot_3.txt"
                                       << QByteArray("application/octet-stream");
        // With no extension to keep, the name must not end in a dot.
        QTest::newRow("no extension") << "blob" << QByteArray("hello") << "screenshot_3"
                                      << QByteArray("application/octet-stream");
    }
    void uncompressedOriginalsKeepTheirOwnNameAndType() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile f(dir.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // The 3 is the picture's number and becomes part of the name; false says that the file is
        // the original and not a compressed copy.
        const auto [name, type] = BugReportService::partNameAndType(f.fileName(), 3, false);
        QTEST(name, "name");
        QTEST(type, "type");
        const QString png = makeImage(dir.path(), "x.webp", {10, 10}, "PNG");  // named webp, holds a PNG
        // The content wins over the name: PNG bytes in x.webp are sent as screenshot_1.png with
        // the type image/png.
        QCOMPARE(BugReportService::partNameAndType(png, 1, false), (QPair<QString, QByteArray>{"screenshot_1.png", "image/png"}));
    }

    void contactLinks() {
        World w;
        UrlRecorder urls;
        // The "file" scheme is caught too, so a file link let through by mistake is recorded here
        // instead of being opened on the desktop.
        for (const char* scheme : {"mailto", "https", "http", "file"}) QDesktopServices::setUrlHandler(scheme, &urls, "open");
        SupportFeedbackDialog* d = w.open();
        d->showTab(1);
        for (const char* row : {"contactSupport", "contactFanpage", "contactGroup", "contactTelegram"}) {
            // The click has to hit the inner frame, as that is the part of the row that reacts to
            // it.
            auto* r = d->findChild<QWidget*>(row)->findChild<QFrame*>("linkRow");
            QVERIFY2(r, row);
            QTest::mouseClick(r, Qt::LeftButton, {}, r->rect().center());
        }
        // The setting holds a bare address, and the dialog puts "mailto:" in front of it. The
        // others open as configured.
        QCOMPARE(urls.opened, (QList<QUrl>{QUrl("mailto:help@pelvaro.example"), QUrl("https://fan.example/page"),
                                           QUrl("https://group.example/g"), QUrl("https://t.example/channel")}));
        // A configured program or file link is refused, silently.
        w.c->read(appConfigServiceProvider)->apply({{"FB_fanpage", "file:///usr/bin/xterm"}, {"supportMail", "a@b.c?body=x"}});
        urls.opened.clear();
        for (const char* row : {"contactFanpage", "contactSupport"})
            QTest::mouseClick(d->findChild<QWidget*>(row)->findChild<QFrame*>("linkRow"), Qt::LeftButton);
        QVERIFY(urls.opened.isEmpty());
        QVERIFY(w.notices().isEmpty());
        // The handlers point to a local object, so they have to be removed before it goes out of
        // scope.
        for (const char* scheme : {"mailto", "https", "http", "file"}) QDesktopServices::unsetUrlHandler(scheme);
    }

    void safeContactUrls_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened");  // "" when refused
        QTest::newRow("https") << "https://x.example/a?b=1" << "https://x.example/a?b=1";
        QTest::newRow("mail") << "mailto:help@x.example" << "mailto:help@x.example";
        // A query could add recipients or text to the mail, so the whole link is refused and not
        // just cut.
        QTest::newRow("mail with a query") << "mailto:help@x.example?cc=evil@y" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("program") << "steam://run/1" << "";
        // The scheme is allowed, but without a host there is nowhere to go.
        QTest::newRow("no host") << "https://" << "";
        QTest::newRow("empty mail") << "mailto:" << "";
    }
    // The dialog takes the theme in force, and takes the other one while it shows:
    // dark texts on the light card, light texts on the dark one, and the sheets'
    // fields of the theme shown on both.
    void followsTheTheme() {
        World w("en");
        // Applied before the dialog opens, so the first check sees a dialog built under this theme
        // and not one that was switched.
        AppTheme::apply(*qApp, w.c->read(themeControllerProvider)->colors());
        SupportFeedbackDialog* d = w.open();
        auto* category = d->findChild<QLabel*>();
        QVERIFY(category);
        // Puts the ink and the field style into one string, so a single retrying comparison waits
        // for both and a failure shows both. A lightness above 128 of 255 counts as light ink.
        const auto shown = [&] {
            return QString("%1 %2").arg(category->palette().color(QPalette::WindowText).lightness() > 128 ? "light-ink" : "dark-ink",
                                        d->titleField()->property("sheetField").toBool() ? "sheet-field" : "style-field");
        };
        QCOMPARE(shown(), QString("dark-ink sheet-field"));
        // The drop-down is filled like the title field under it (both lie on the
        // same card): drawn pixels, as a palette set on it can be replaced.
        auto* box = d->findChild<QComboBox*>("bugCategory");
        QVERIFY(box);
        const auto fillsAlike = [&] {
            const QImage shot = d->window()->grab().toImage();
            const qreal dpr = shot.devicePixelRatio();
            auto fillOf = [&](QWidget* field) {
                // A point 40 from the right edge and 5 below the top, the same in both fields,
                // where plain fill is expected instead of text.
                const QPoint at = field->mapTo(d->window(), QPoint(field->width() - 40, 5));
                // The grab is measured in device pixels and the point in logical ones: at a ratio
                // of 2, (300, 50) is read at (600, 100).
                return shot.pixelColor(int(at.x() * dpr), int(at.y() * dpr));
            };
            const QColor a = fillOf(box), b = fillOf(d->titleField());
            // The largest difference of the three channels decides: (250, 244, 230) against (245,
            // 244, 220) gives 10, which still passes the limit of 12.
            const int gap = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
            if (gap > 12) qWarning("drop-down %s, title field %s", qPrintable(a.name()), qPrintable(b.name()));
            return gap <= 12;
        };
        // As the app does on a switch: its style and sheet for the theme in force.
        const auto switchTo = [&](Brightness b) {
            // The brightness comes first, because apply() takes the colours that the controller
            // gives at that moment.
            w.c->read(themeControllerProvider)->setBrightness(b);
            AppTheme::apply(*qApp, w.c->read(themeControllerProvider)->colors());
        };
        // The dialog stays open from here on and goes dark, light and dark again, so both
        // directions of the switch are tried on the same widgets.
        switchTo(Brightness::dark);
        QTRY_COMPARE(shown(), QString("light-ink sheet-field"));
        QTRY_VERIFY(fillsAlike());
        switchTo(Brightness::light);
        QTRY_COMPARE(shown(), QString("dark-ink sheet-field"));
        QTRY_VERIFY(fillsAlike());
        {
            // The light card's fields are its warm tint, not the toolkit's cool white.
            const QImage shot = d->window()->grab().toImage();
            const QPoint at = d->titleField()->mapTo(d->window(), QPoint(d->titleField()->width() - 40, 5)) * shot.devicePixelRatio();
            const QColor fill = shot.pixelColor(at);
            // More red than blue is what makes the tint warm; pure white or a bluish white would
            // fail.
            QVERIFY2(fill.red() > fill.blue(), qPrintable(QString("title field filled %1").arg(fill.name())));
        }
        switchTo(Brightness::dark);
        QTRY_VERIFY(fillsAlike());
        // The dark card's submit button is the dark dialogs' gold end to end, not royal's orange-to-red.
        auto* submit = d->findChild<QPushButton*>("submitReport");
        QVERIFY(submit);
        const QImage pill = submit->grab().toImage();
        const QColor gold = themeToken(Brightness::dark, kAppVisualStyle, ThemeToken::themedSheetPrimary);
        // Looks near both ends at half the height. A gradient from one colour to another would
        // miss the gold on at least one side.
        for (qreal along : {0.1, 0.9}) {
            const QColor c = pill.pixelColor(QPointF(submit->width() * along, submit->height() / 2.0).toPoint() * pill.devicePixelRatio());
            // The same measure as for the fields, with 10 as the largest difference allowed in a
            // channel.
            const int gap = std::max({std::abs(c.red() - gold.red()), std::abs(c.green() - gold.green()), std::abs(c.blue() - gold.blue())});
            QVERIFY2(gap <= 10, qPrintable(QString("at %1 of the button: %2, the gold %3").arg(along).arg(c.name(), gold.name())));
        }
    }

    void safeContactUrls() {
        QFETCH(QString, link);
        const QUrl url = safeContactUrl(link);
        // A refused link comes back as an invalid URL, which is turned into an empty text to match
        // the table.
        QTEST(url.isValid() ? url.toString() : QString(), "opened");
    }

    void screenshots() {
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        for (const char* language : {"vi", "en"})
            for (Brightness brightness : {Brightness::light, Brightness::dark})
                for (AppVisualStyle style : {AppVisualStyle::classic, AppVisualStyle::jade, AppVisualStyle::royal}) {
                    // The check switches the variants itself: the first world is enough.
                    if (testsupport::layoutCheckSkips({QString(language), brightness == Brightness::dark ? "dark" : "light",
                                                       visualStyleStorageKey(style)}))
                        continue;
                    // Each variant gets a server, a store and a window of its own, so nothing
                    // carries over from the one before.
                    World w(language);
                    w.c->read(themeControllerProvider)->setBrightness(brightness);
                    w.c->set(visualStyleProvider, style);
                    // Applied once brightness and style are both chosen and before the dialog
                    // opens, so the dialog is built in its final look.
                    AppTheme::apply(*qApp, w.c->read(themeControllerProvider)->colors());
                    SupportFeedbackDialog* d = w.open();
                    w.fill(d, language == QString("vi") ? "Giật khi kéo quân" : "Stutter while dragging",
                           language == QString("vi") ? "Bàn cờ giật khi kéo xe sang ngang." : "The board stutters when a chariot is dragged.",
                           BugCategory::performance);
                    // One wide, one tall and one square picture, to show how the previews deal
                    // with different proportions.
                    d->addImage(makePicture(w.dir.path(), "a.png", {400, 300}, QColor(0xC62828), QColor(0xF9A825)));
                    d->addImage(makePicture(w.dir.path(), "b.jpg", {300, 600}, QColor(0x1565C0), QColor(0x80DEEA)));
                    d->addImage(makePicture(w.dir.path(), "c.png", {500, 500}, QColor(0x2E7D32), QColor(0x263238)));
                    // The warning a player meets on sending without a title:
                    // raised again in each language the check shows.
                    d->titleField()->clear();
                    // Clears what is showing before submitting, so each call leaves just the one
                    // new warning. It is also handed to the saving helper below, which can raise
                    // the warning again.
                    const auto warn = [&] {
                        while (!w.notices().isEmpty()) w.c->read(noticeListProvider)->dismiss(0);
                        // The title is empty, so this stops at the form's own check and no report
                        // goes out.
                        d->submitBugReport();
                    };
                    warn();
                    // Gives the notice time to appear before the window is grabbed.
                    QTest::qWait(500);
                    // Language, brightness and style all go into the file name, so no variant
                    // overwrites another.
                    const QString tag = QString("%1_%2_%3").arg(language, brightnessName(brightness), visualStyleStorageKey(style));
                    testsupport::saveScreenIfAsked(w.window, w.window.grab().toImage(), "support_report_" + tag + ".png", warn);
                    while (!w.notices().isEmpty()) w.c->read(noticeListProvider)->dismiss(0);
                    d->showTab(1);
                    QTest::qWait(50);
                    testsupport::saveScreenIfAsked(w.window, w.window.grab().toImage(), "support_contact_" + tag + ".png");
                    w.server.close();
                }
    }
};

QTEST_MAIN(SupportFeedbackTest)
#include "test_support_feedback.moc"
