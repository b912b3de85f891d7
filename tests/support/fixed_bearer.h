#pragma once
// One user's "Authorization: Bearer" header, for tests that take a token from
// the development server directly instead of signing in through the account
// layer. Inline: testsupport links none of the client layers.

#include "services/http_client.h"

namespace testsupport {

class FixedBearer : public pelvaro::ApiInterceptor {
public:
    explicit FixedBearer(QString token) : token_(std::move(token)) {}
    void onRequest(const pelvaro::ApiRequestPtr& request, pelvaro::RequestContinuation k) override {
        request->setHeader("Authorization", "Bearer " + token_.toUtf8());
        k.next(request);
    }

private:
    QString token_;
};

}  // namespace testsupport
