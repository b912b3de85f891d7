#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace pelvaro {

// Whoever holds the access token (the account layer's token store).
class AccessTokenSource {
public:
    virtual ~AccessTokenSource() = default;
    virtual void getAccessToken(std::function<void(std::optional<QString>)> done) = 0;
};

}  // namespace pelvaro
