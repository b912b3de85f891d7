// The avatar upload to the image host and the avatar picker's framing and
// pipeline, against the development server over real sockets.
#include "account/avatar/avatar_picker.h"
#include "account/avatar/avatar_uploader.h"
#include "account/current_user.h"
#include "account/stored_profile.h"
#include "core/app_analytics.h"
#include "core/container_scope.h"
#include "core/theme_controller.h"
#include "devserver/image_host_module.h"
#include "shared/media/image_file_picker.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/theme.h"
#include "auth_fixture.h"
#include "screen_check.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QPromise>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

using namespace pelvaro;
using namespace authtest;

namespace {

// Encodes the picture in memory: the QBuffer writes straight into the byte array it was given, so
// nothing touches the disk. The format name picks the encoder, which lets one picture go out as
// JPG or as PNG.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// One flat colour on purpose: scaling and cropping leave it unchanged, so later tests can compare
// single pixels with (200, 40, 40) exactly. RGB32 carries no transparency that could mix with a
// background.
QImage sample(int w = 40, int h = 30) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    return image;
}

// Stands in for the system's file dialog. A path in answer is a chosen file; the default, an empty
// optional, is a dialog the user cancelled. Tests set it before they press the gallery button.
struct FilePickerStub : ImageFilePicker {
    std::optional<QString> answer;
    int calls = 0;
    QFuture<std::optional<QString>> pickImage(QWidget*) override {
        ++calls;
        QPromise<std::optional<QString>> p;
        // The future is already finished when it is handed out. A QPromise has to be started
        // before it takes a result and finished before it is destroyed, or its future ends up
        // cancelled.
        p.start();
        p.addResult(answer);
        p.finish();
        return p.future();
    }
};

// A camera that always fails: the error travels inside the future and is thrown again where the
// result is taken, so the picker meets it in its asynchronous path and not as a throw from the
// call.
struct NoCamera : CameraFrameSource {
    QFuture<QByteArray> takePhoto(QWidget*) override {
        QPromise<QByteArray> p;
        p.start();
        p.setException(std::make_exception_ptr(std::runtime_error("No camera available")));
        p.finish();
        return p.future();
    }
};

// One self-contained run of the app for a test: the development server, a provider container with
// the stubs put in, one account and a window to host the picker. The member initialisers run
// before the constructor's body, so the stubs exist when start() receives them as overrides.
struct UploadWorld : AuthWorld {
    QString userId;
    std::shared_ptr<FilePickerStub> files = std::make_shared<FilePickerStub>();
    std::shared_ptr<RecordingAnalyticsBackend> events = std::make_shared<RecordingAnalyticsBackend>();
    std::unique_ptr<QWidget> window;

    explicit UploadWorld(bool signedIn = true) {
        // The stubs are cast to their interfaces for the providers, while the world keeps the
        // concrete pointers. Both sides share one object, so a test can change the answer or read
        // the recorded events at any later moment.
        start({popupTimingProvider.overrideWithValue(PopupTiming{0, 0.03}),
               imageFilePickerProvider.overrideWithValue(std::static_pointer_cast<ImageFilePicker>(files)),
               cameraFrameSourceProvider.overrideWithValue(std::static_pointer_cast<CameraFrameSource>(std::make_shared<NoCamera>())),
               analyticsProvider.overrideWithValue(std::make_shared<AppAnalytics>(events))});
        // The image host's client has its own base URL, so it is pointed at the local server
        // separately. It needs the container and the server that start() made, and must come
        // before the first upload.
        c->read(imageHostClientProvider)->setBaseUrl(server->httpUrl());
        // The account is added in both modes; signedIn only decides whether a session is opened
        // for it.
        userId = auth().addUser("lan@example.com", "secret1", "Lan");
        if (signedIn) {
            const auto r = login("lan@example.com", "secret1");
            QVERIFY(r && r->isOk());
            // The login's session becomes the current user, which the pipeline test later reads
            // back to see the new avatar URL.
            c->notifier(currentUserProvider).setUser(CurrentUser::fromSession(r->value().session));
        }
        // Texts read the default scope: the finish check's language switch must reach the picker.
        setDefaultContainer(c.get());
        window = std::make_unique<QWidget>();
        attachContainer(window.get(), *c);
        window->resize(900, 1000);
        window->show();
    }
    ~UploadWorld() {
        // The window and the pickers in it go first, while the container they use is still alive;
        // the base class releases that one afterwards. Clearing the default container then leaves
        // no pointer to a dead object for the next world.
        window.reset();
        setDefaultContainer(nullptr);
    }
    // Calls the repository directly, without the picker. The outer optional is empty when no
    // answer came within 10 s; the inner Result tells an upload that worked from one that failed.
    // Callers check the outer one first. The loop waits with qWait because the sockets only make
    // progress while events are processed.
    std::optional<Result<AvatarUrl>> upload(const QByteArray& bytes, std::optional<QString> id) {
        auto f = c->read(avatarUploaderRepoProvider)->upload(bytes, id);
        QElapsedTimer t;
        t.start();
        while (!f.isFinished() && t.elapsed() < 10000) QTest::qWait(5);
        if (!f.isFinished()) return std::nullopt;
        return f.result();
    }
    // Returns the message keys and not the widgets' text, so a test can look for a notice without
    // finding its popup on screen.
    QStringList notices() {
        QStringList out;
        for (const auto& n : c->read(noticeListProvider)->notices()) out << n.messageKey;
        return out;
    }
    devserver::ImageHostModule& host() { return server->imageHost(); }
};

}  // namespace

// Each test that needs the server builds its own UploadWorld, so scripted replies, notices and
// recorded uploads do not carry over from one test to the next. The tests rise from the bare
// repository, through the picker's framing and drawing, to the whole path from a file to the
// profile.
class TestAvatarUpload : public QObject {
    Q_OBJECT
private slots:
    // Each row is one reply of the host. The URL is accepted from several fields or as the bare
    // text of the body, and a 201 counts as success like a 200.
    void replyShapes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("url");      // empty: a failure
        QTest::addColumn<QString>("failure");
        QTest::newRow("url inside data") << 200 << QByteArray("{\"data\":{\"url\":\"https://img/a.png\"}}") << "https://img/a.png" << "";
        QTest::newRow("path alone") << 200 << QByteArray("{\"path\":\"https://img/p.png\"}") << "https://img/p.png" << "";
        QTest::newRow("location") << 201 << QByteArray("{\"location\":\"https://img/l.png\"}") << "https://img/l.png" << "";
        QTest::newRow("text body") << 200 << QByteArray("https://img/t.png") << "https://img/t.png" << "";
        // A success status is not enough: an empty URL fails in the same way as a missing one.
        QTest::newRow("empty url") << 200 << QByteArray("{\"url\":\"\"}") << "" << "Failed to parse server response";
        QTest::newRow("no url") << 200 << QByteArray("{\"ok\":true}") << "" << "Failed to parse server response";
        // A url field of the wrong type ends in a different message from an absent one, so the two
        // cases have a row each.
        QTest::newRow("number url") << 200 << QByteArray("{\"url\":5}") << "" << "Network error occurred";
        // A redirect is grouped with the 5xx replies as a server error, while a 404 is reported as
        // a network error.
        QTest::newRow("301") << 301 << QByteArray("{}") << "" << "Server error occurred";
        QTest::newRow("404") << 404 << QByteArray("{}") << "" << "Network error occurred";
        QTest::newRow("503") << 503 << QByteArray("{}") << "" << "Server error occurred";
    }
    void replyShapes() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, url);
        QFETCH(QString, failure);
        // Nobody is signed in here: the upload takes its id as an argument and needs no session.
        UploadWorld w(false);
        Fault f;
        f.status = status;
        f.body = body;
        w.server->script("/upload/avatar", f);
        const auto r = w.upload(encoded(sample(), "PNG"), QStringLiteral("u1"));
        QVERIFY(r);
        // The empty url column marks a row that must fail; only then is the failure text compared.
        if (url.isEmpty()) {
            QVERIFY(!r->isOk());
            QCOMPARE(r->failure().message, failure);
        } else {
            QVERIFY(r->isOk());
            QCOMPARE(r->value().value, url);
        }
    }

    // Name and type follow the bytes; the id goes as "avatar_url"; the host takes no server key.
    void partsFollowTheBytes() {
        UploadWorld w(false);
        // The server now has a key set, and the uploads below must succeed all the same.
        w.server->setServerKey("k");
        const struct {
            const char* format;
            QString name;
            QByteArray type;
        } cases[] = {{"JPG", "avatar.jpg", "image/jpeg"}, {"PNG", "avatar.png", "image/png"}};
        for (const auto& k : cases) {
            const QByteArray bytes = encoded(sample(), k.format);
            const auto r = w.upload(bytes, QStringLiteral("user-9"));
            QVERIFY(r && r->isOk());
            // The host records what it received, so the checks look at the request as it arrived
            // over the socket and not at what the client meant to send.
            const auto up = w.host().uploads().last();
            QCOMPARE(up.part("file")->fileName, k.name);
            QCOMPARE(up.part("file")->contentType, k.type);
            // The picture's bytes must arrive unchanged, with no second encoding on the way.
            QCOMPARE(up.part("file")->data, bytes);
            QCOMPARE(QString::fromUtf8(up.part("avatar_url")->data), QStringLiteral("user-9"));
            QCOMPARE(r->value().value, up.url);
        }
        // Without an id the field is left out altogether, not sent empty: the file is the single
        // part.
        QVERIFY(w.upload(encoded(sample(), "PNG"), std::nullopt)->isOk());
        QCOMPARE(w.host().uploads().last().parts.size(), 1);
        // The length is given because the literal holds zero bytes; without it the array would end
        // after "RIFF". The WEBP mark sits at byte 8, behind the four size bytes, so four letters
        // alone could not tell the type.
        QCOMPARE(avatarFileTypeOf(QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16)).contentType, QByteArray("image/webp"));
    }

    void builtInAssetPath() {
        QCOMPARE(builtInAvatarAssetPath(7), QStringLiteral("assets/images/avatar/avatar7.png"));
        // 16 comes back as avatar 0 and not as a path to an avatar16.png, while 7 above is used as
        // it is.
        QCOMPARE(builtInAvatarAssetPath(16), QStringLiteral("assets/images/avatar/avatar0.png"));
    }

    // The zoom is held between 0.3 and 8.0 by each way of changing it that is tried here, buttons
    // and gestures alike.
    void zoomBoundsAndReset() {
        UploadWorld w;
        AvatarPicker picker(*w.c);
        QVERIFY(picker.setPickedBytes(encoded(sample(), "PNG")));
        // Nine clicks are more than the range allows, so the last ones must stop at the lower
        // bound.
        for (int i = 0; i < 9; ++i) picker.zoomOutButton()->click();
        QCOMPARE(picker.zoom(), 0.3);
        picker.setZoom(8.0);
        picker.zoomInButton()->click();
        QCOMPARE(picker.zoom(), 8.0);
        picker.beginGesture();
        // A gesture's scale multiplies the zoom it began with: 8.0 x 3.0 would be 24, held at 8.0.
        // The move still counts, although the zoom cannot change.
        picker.updateGesture(3.0, QPointF(5, -4));
        QCOMPARE(picker.zoom(), 8.0);
        picker.setZoom(1.0);
        picker.beginGesture();
        // 1.0 x 0.01 is held at 0.3. The moves of both gestures add up: (5, -4) and (2, 2) give
        // (7, -2), so neither setZoom nor a new gesture clears the offset.
        picker.updateGesture(0.01, QPointF(2, 2));
        QCOMPARE(picker.zoom(), 0.3);
        QCOMPARE(picker.offset(), QPointF(7, -2));
        // Back and a new pick keep the frame; Reset restores it.
        picker.back();
        QVERIFY(!picker.adjusting());
        QVERIFY(picker.setPickedBytes(encoded(sample(60, 60), "PNG")));
        QCOMPARE(picker.zoom(), 0.3);
        QCOMPARE(picker.offset(), QPointF(7, -2));
        picker.resetButton()->click();
        QCOMPARE(picker.zoom(), 1.0);
        QCOMPARE(picker.offset(), QPointF());
    }

    void cancelledDialogAndNoCamera() {
        UploadWorld w;
        AvatarPicker picker(*w.c);
        bool finished = false;
        // Closing without a choice still emits finished, with an empty optional, so a caller that
        // waits for the outcome is released.
        connect(&picker, &AvatarPicker::finished, &picker, [&](const std::optional<QString>& url) {
            finished = true;
            QVERIFY(!url);
        });
        w.files->answer = std::nullopt;
        picker.galleryButton()->click();
        QTRY_COMPARE(w.files->calls, 1);
        // A cancelled dialog must change nothing, and nothing cannot be polled for. The short wait
        // gives the stub's answer time to be handled before the check.
        QTest::qWait(20);
        QVERIFY(!picker.adjusting());
        picker.cameraButton()->click();
        // The failed photo shows up as a notice, in whichever of the two languages is in force,
        // and the picker stays on its first view.
        QTRY_VERIFY(w.notices().contains(QStringLiteral("Không chụp được ảnh")) ||
                    w.notices().contains(QStringLiteral("Could not take the photo")));
        QVERIFY(!picker.adjusting());
        picker.closeButton()->click();
        QVERIFY(finished);
    }

    // Frames draw from the smallest halved copy that still covers their pixels;
    // each copy's pixel is the mean of its 2 x 2 block, alpha included.
    void workingCopies() {
        // 1024 x 768 halves to 512 x 384 and 256 x 192, which makes three levels with the
        // original. The one-pixel checkerboard gives each block two pixels of either colour, so a
        // copy made by dropping pixels would show one of the colours instead of the mean.
        QImage photo(1024, 768, QImage::Format_ARGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, (x + y) % 2 ? qRgba(255, 250, 3, 255) : qRgba(0, 10, 1, 255));
        photo.setPixel(0, 0, qRgba(0, 0, 0, 0));
        AvatarCropView view;
        view.setImage(photo);
        QCOMPARE(view.levelCount(), 3);
        const struct {
            double across;
            int shortSide;
        } cases[] = {{100, 192}, {192, 192}, {300, 384}, {700, 768}, {5000, 768}};
        // 192 is still covered by the smallest copy, 300 needs the next one up. 5000 is more than
        // the photo has, so the full size is the best on offer.
        for (const auto& k : cases) QCOMPARE(view.levelFor(k.across).height(), k.shortSide);
        const QImage& half = view.levelFor(300);
        QCOMPARE(half.size(), QSize(512, 384));
        // This block is fully opaque, two pixels of each colour: red 510 / 4 = 127.5, rounded to
        // 128; green 520 / 4 = 130; blue 8 / 4 = 2. The next check is 3 x 255 / 4 = 191.25, so
        // 191.
        QCOMPARE(QColor::fromRgba(half.pixel(1, 1)), QColor(128, 130, 2));
        // The top-left block holds one transparent pixel: three quarters covered.
        QCOMPARE(qAlpha(half.pixel(0, 0)), 191);
        QCOMPARE(view.image().size(), photo.size());
    }

    // Zoomed out, the uncovered square is the background, and it is captured.
    void captureShowsBackground() {
        const struct {
            AppVisualStyle style;
            QColor expected;
        } cases[] = {{AppVisualStyle::classic, Qt::black}, {AppVisualStyle::jade, Qt::black},
                     {AppVisualStyle::royal, QColor(0x1A, 0x0E, 0x08)}};
        for (const auto& k : cases) {
            UploadWorld w;
            // The style is set before the picker is built, so the picker has it from its first
            // drawing.
            w.c->set(visualStyleProvider, k.style);
            AvatarPicker picker(*w.c);
            picker.cropView()->setFixedSize(200, 200);
            QVERIFY(picker.setPickedBytes(encoded(sample(100, 100), "PNG")));
            picker.setZoom(0.3);
            const QImage shot = picker.cropView()->capture();
            // The capture has twice the view's side, 400 for 200. At zoom 0.3 the photo fills only
            // the middle, so (5, 5) lies on the background and (200, 200) on the photo.
            QCOMPARE(shot.size(), QSize(400, 400));
            QCOMPARE(QColor(shot.pixel(5, 5)), k.expected);
            QCOMPARE(QColor(shot.pixel(200, 200)), QColor(200, 40, 40));
            // The PNG the upload takes decodes to the same pixels.
            QImage decoded;
            QVERIFY(decoded.loadFromData(picker.cropView()->capturePng(), "PNG"));
            // QImage's comparison also fails on differing formats, so both sides are brought to
            // RGB32 first.
            QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), shot.convertToFormat(QImage::Format_RGB32));
        }
    }

    // Outside the circle the photo shows through the mask: dimmed on the dark sheet, paled on the light one,
    // its hue kept. The filled choices are gold on the dark sheet, with dark ink.
    void maskDimsPhotoAndPrimaryReads() {
        const Brightness themes[] = {Brightness::dark, Brightness::light};
        for (const Brightness theme : themes) {
            UploadWorld w;
            w.c->read(themeControllerProvider)->setBrightness(theme);
            // The app's look, as the app applies it: the buttons' fills are drawn by its control style.
            AppTheme::apply(*qApp, w.c->read(themeControllerProvider)->colors());
            QTemporaryDir dir;
            const QString path = dir.filePath("photo.png");
            QVERIFY(sample(100, 100).save(path));
            w.files->answer = path;
            auto result = showAvatarPicker(*w.c, w.window.get());
            AvatarPicker* picker = nullptr;
            // The picker is looked up in the window's tree by polling, as showAvatarPicker returns
            // a future and not the widget.
            QTRY_VERIFY((picker = w.window->findChild<AvatarPicker*>()));
            picker->galleryButton()->click();
            QTRY_VERIFY(picker->adjusting());
            QTest::qWait(50);
            const QImage shot = w.window->grab().toImage();
            // The crop view's place is worked out in window coordinates because the screenshot is
            // of the whole window. The centred square with the shorter side is where the circle
            // sits, so its corner lies outside the circle and its middle inside.
            const QRect square(picker->cropView()->mapTo(w.window.get(), QPoint(0, 0)), picker->cropView()->size());
            const int side = std::min(square.width(), square.height());
            const QImage crop = shot.copy(QRect(square.center() - QPoint(side / 2, side / 2), QSize(side, side)));
            const QColor photo(200, 40, 40);
            const QColor corner = crop.pixelColor(4, 4);
            QCOMPARE(crop.pixelColor(side / 2, side / 2), photo);
            // Red must stay well ahead of green, which a grey mask hiding the photo would not
            // give. Dark: the brightest channel must fall below 200 x 3 / 4 = 150. Light: it must
            // rise above 200 while the saturation drops.
            QVERIFY2(corner.red() > corner.green() + 20, qPrintable(corner.name()));
            if (theme == Brightness::dark)
                QVERIFY2(corner.value() < photo.value() * 3 / 4, qPrintable("not dimmed: " + corner.name()));
            else
                QVERIFY2(corner.value() > photo.value() && corner.saturation() < photo.saturation(), qPrintable("not paled: " + corner.name()));
            QPushButton* use = picker->useButton();
            // Sampled 8 pixels in from the left edge, at half height, to hit the button's fill and
            // miss its label.
            const QColor fill = shot.pixelColor(use->mapTo(w.window.get(), QPoint(8, use->height() / 2)));
            if (theme == Brightness::dark)
                QVERIFY2(fill.value() > 180 && fill.red() > fill.blue() + 60, qPrintable("primary on the dark sheet: " + fill.name()));
        }
    }

    // From the file to the profile: upload, PATCH with the URL, the current user and the result.
    void pipelineSuccessAndFailures() {
        // Three presses of the same button walk through the pipeline: the upload fails, then the
        // upload works but the profile is refused, then both work. The picker is not reopened
        // between them, so each failure must leave it ready for another try.
        UploadWorld w;
        QTemporaryDir dir;
        const QString path = dir.filePath("photo.png");
        QVERIFY(sample(400, 300).save(path));
        w.files->answer = path;
        auto result = showAvatarPicker(*w.c, w.window.get());
        AvatarPicker* picker = nullptr;
        QTRY_VERIFY((picker = w.window->findChild<AvatarPicker*>()));
        picker->galleryButton()->click();
        QTRY_VERIFY(picker->adjusting());
        testsupport::saveScreenIfAsked(w.window, w.window->grab().toImage(), "avatar_adjust_view.png");

        // An empty URL, a stall, a refused profile update: the adjust view stays.
        w.server->script("/upload/avatar", Fault::withStatus(200, Json{{"url", ""}}));
        picker->useButton()->click();
        QTRY_VERIFY(w.notices().contains(QStringLiteral("Tải lên thất bại")) || w.notices().contains(QStringLiteral("Upload failed")));
        // The scripted empty URL was used up by the first press. This time the host answers
        // normally and the profile request is the one to fail.
        w.server->script("/api/users/profile", Fault::withStatus(400, Json{{"success", false}, {"message", "no"}}));
        picker->useButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.notices().contains(QStringLiteral("Cập nhật hồ sơ thất bại")) ||
                                     w.notices().contains(QStringLiteral("Profile update failed")),
                                 10000);
        QVERIFY(picker->adjusting());
        QVERIFY(!result.isFinished());

        // The refused attempt has already left an upload on the host, so the last press is
        // measured against this count and not against zero.
        const int before = int(w.host().uploads().size());
        picker->useButton()->click();
        QTRY_VERIFY2_WITH_TIMEOUT(result.isFinished(), qPrintable(w.notices().join(" | ")), 10000);
        QVERIFY(result.result());
        const QString url = *result.result();
        const auto up = w.host().uploads().last();
        QCOMPARE(int(w.host().uploads().size()), before + 1);
        // The picker returns the host's URL with a v parameter added. The next check cuts the
        // query off the URL sent to the server before comparing, and the current user must hold
        // the very URL that was returned.
        QVERIFY(url.startsWith(up.url + "?v="));
        QCOMPARE(QString::fromStdString(w.lastBody("/api/users/profile")["avatarUrl"].get<std::string>()).section('?', 0, 0), up.url);
        QCOMPARE(w.c->read(currentUserProvider).user()->avatarUrl.value_or(QString()), url);
        int changed = 0;
        for (const auto& e : w.events->events) changed += e.name == "profile_change_avatar";
        // One event in total, after three attempts: the failed ones must not be recorded as a
        // changed avatar.
        QCOMPARE(changed, 1);
    }

    // A stalled host: the time-out message after 30 s (scaled), the adjust view kept.
    void uploadStall() {
        UploadWorld w;
        auto result = showAvatarPicker(*w.c, w.window.get());
        AvatarPicker* picker = nullptr;
        QTRY_VERIFY((picker = w.window->findChild<AvatarPicker*>()));
        // The bytes are handed over directly, since the gallery plays no part in this case.
        QVERIFY(picker->setPickedBytes(encoded(sample(), "PNG")));
        w.server->script("/upload/avatar", Fault::stalled());
        picker->useButton()->click();
        // The wait ends at 10 s, so the test passes only when the scaled limit runs out before
        // that. Afterwards the result is still open and the user can try again.
        QTRY_VERIFY_WITH_TIMEOUT(w.notices().contains(QStringLiteral("Quá thời gian tải lên. Vui lòng thử lại.")) ||
                                     w.notices().contains(QStringLiteral("Upload timed out. Please try again.")),
                                 10000);
        QVERIFY(picker->adjusting());
        QVERIFY(!result.isFinished());
    }
};

// Supplies main() with an application object, which the widgets need. The generated moc file has
// to be included below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestAvatarUpload)
#include "test_avatar_upload.moc"
