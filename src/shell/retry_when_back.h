#pragma once

// A screen that failed to load while the server could not be reached loads
// again by itself once the connection returns.

class QAbstractButton;

namespace pelvaro {

class ProviderContainer;

// Presses `retry` each time the socket comes back after it was lost, if the
// button shows then (its screen is in its failed state) and is enabled.
void retryWhenBack(ProviderContainer& container, QAbstractButton* retry);

}  // namespace pelvaro
