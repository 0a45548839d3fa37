#pragma once

namespace MIREL {

// How a long analysis tells its document where it stands; Progress answers
// false when the document wants the analysis to stop.
class IProcessingStatusProtocoll {
public:
    virtual void Started() = 0;
    virtual void Finished() = 0;
    virtual bool Progress(int percent) = 0;
    virtual void Hook3() = 0;
    virtual void Hook4() = 0;

protected:
    ~IProcessingStatusProtocoll() = default;
};

} // namespace MIREL
