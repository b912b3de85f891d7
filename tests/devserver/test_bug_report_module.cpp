// The development server's bug reports over a real socket: the multipart
// parts as sent (file names, types, decoded sizes), and the refusals.
#include "devserver/bug_report_module.h"
#include "devserver/dev_server.h"

#include <QBuffer>
#include <QHttpMultiPart>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

using namespace devserver;

namespace {

// What a test needs from an answer, copied out because the network reply does not outlive post().
struct Reply {
    int status = 0;
    Json body;
};

// Sends the form if there is one, otherwise the raw body with the given content type. It blocks
// until the answer is there and ends the whole run after 10 s without one, so callers need not
// handle a missing reply.
Reply post(DevServer& server, QHttpMultiPart* form, const QByteArray& rawBody = {}, const QByteArray& type = {}) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(server.httpUrl() + "/api/bug-reports"));
    QNetworkReply* reply = nullptr;
    if (form) {
        reply = network.post(request, form);
        // The form must live until the upload has ended. As a child of the reply it does, and is
        // deleted along with it, so callers hand it over and do not delete it.
        form->setParent(reply);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, type);
        reply = network.post(request, rawBody);
    }
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!done.wait(10000)) qFatal("no reply");
    Reply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
              Json::parse(reply->readAll().toStdString(), nullptr, false)};
    reply->deleteLater();
    return out;
}

// Sets the disposition by hand, as QHttpPart adds no field name itself. With no filename in it,
// the server sees a plain field.
QHttpPart textPart(const QString& name, const QByteArray& value) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QString("form-data; name=\"%1\"").arg(name));
    part.setBody(value);
    return part;
}

// Builds one text part per name, in the given order. The title gets a value of its own so that a
// test can recognise it in the reply.
QHttpMultiPart* form(const QStringList& fields) {
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const QString& f : fields) multi->append(textPart(f, f == "title" ? "Lag" : "x"));
    return multi;
}

}  // namespace

class BugReportModuleTest : public QObject {
    Q_OBJECT

private slots:
    void acceptedReportKeepsItsParts() {
        DevServer server;
        QVERIFY(server.listen(0));
        QHttpMultiPart* multi = form({"title", "category", "description"});
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        // The buffer writes straight into the byte array, which later serves both as the upload
        // and as the expected bytes.
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"images\"; filename=\"screenshot_1.png\"");
        file.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
        file.setBody(png);
        // Appended after the three text fields, so it becomes part 3 counting from zero.
        multi->append(file);
        const Reply r = post(server, multi);
        QCOMPARE(r.status, 201);
        QCOMPARE(r.body["success"], Json(true));
        QCOMPARE(r.body["data"]["title"], Json("Lag"));
        QCOMPARE(r.body["data"]["status"], Json("pending"));
        QCOMPARE(r.body["data"]["message"], Json("Cảm ơn bạn đã báo lỗi!"));
        const auto& report = server.bugReports().reports().first();
        QCOMPARE(report.parts.size(), 4);
        const FormPart& img = report.parts[3];
        QCOMPARE(img.fileName, std::optional<QString>("screenshot_1.png"));
        QCOMPARE(img.contentType, QByteArray("image/png"));
        // The upload must come through byte for byte, including the zero bytes and line breaks a
        // PNG contains.
        QCOMPARE(img.bytes, png);
        // The client sent no dimensions, so 64 by 48 can only come from decoding the picture.
        QCOMPARE(img.imageSize, std::optional<QSize>(QSize(64, 48)));
        // A text field has no file name at all, which differs from an empty one.
        QVERIFY(!report.parts[0].fileName);
    }

    // A row either lists form fields or gives a raw size; with a size above zero the fields are
    // not used.
    void refusals_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("rawBytes");  // > 0: a raw body of this size instead of a form
        QTest::addColumn<int>("status");
        QTest::newRow("no description") << QStringList{"title", "category"} << 0 << 400;
        QTest::newRow("no title") << QStringList{"category", "description"} << 0 << 400;
        QTest::newRow("not multipart") << QStringList{} << 10 << 400;
        // One byte over the limit, taken from the module's constant so the row follows if the
        // limit changes.
        QTest::newRow("over 10 MB") << QStringList{} << int(BugReportModule::kMaxBytes + 1) << 413;
    }
    void refusals() {
        QFETCH(QStringList, fields);
        QFETCH(int, rawBytes);
        DevServer server;
        QVERIFY(server.listen(0));
        const Reply r = rawBytes > 0 ? post(server, nullptr, QByteArray(rawBytes, 'a'), "text/plain") : post(server, form(fields));
        QTEST(r.status, "status");
        QCOMPARE(r.body["success"], Json(false));
        QVERIFY(r.body["error"].is_string());
        // A refused report is recorded as well, with id 0 marking that it was not accepted.
        QCOMPARE(server.bugReports().reports().size(), 1);
        QCOMPARE(server.bugReports().reports().first().id, 0);
    }
};

QTEST_MAIN(BugReportModuleTest)
#include "test_bug_report_module.moc"
