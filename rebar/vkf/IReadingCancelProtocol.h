#pragma once

namespace VKF {

// Asked between directories whether a read is to stop.
class IReadingCancelProtocol {
public:
    virtual ~IReadingCancelProtocol() = default;
    virtual bool IsCancelled() = 0;
};

} // namespace VKF
