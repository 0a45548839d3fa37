#pragma once

#include "rebar/kernel/CommandInterfaces.h"

#include <cstdint>

namespace MIREL {

class IActiveModel;
class IStatusHolder;

// Base of the command classes: the kernel the command works on, which must
// outlive the command. Without kernel a command does nothing.
class RZCommand : public ACommand {
public:
    explicit RZCommand(AKernel* kernel) : kernel_(kernel) {}
    ~RZCommand() override { kernel_ = nullptr; }

protected:
    AKernel* GetKernel() const { return kernel_; }
    IActiveModel* GetModel() const;
    IStatusHolder* GetStatusHolder() const;
    // The active model when it has the interface a command needs, else null.
    template <typename Interface> Interface* GetModelAs() const {
        return dynamic_cast<Interface*>(GetModel());
    }
    // Stops what the kernel is doing; the kernel, or null when there is none.
    AKernel* CancelFirst() const;
    // Sets the status holder's changed flag when there is a status holder.
    void SetChanged(bool changed) const;
    void Post(std::int32_t event) const;

private:
    AKernel* kernel_;
};

// Makes a command for a kernel (which may be null).
using CommandCreator = std::unique_ptr<ACommand> (*)(AKernel* kernel);

template <typename Command> std::unique_ptr<ACommand> CreateCommandOf(AKernel* kernel) {
    return std::make_unique<Command>(kernel);
}

} // namespace MIREL

namespace MIREL {

// A command whose whole work is to stop what the kernel is doing.
class RZCancelCommand : public RZCommand {
public:
    using RZCommand::RZCommand;
    void Execute() override { CancelFirst(); }
};

} // namespace MIREL
