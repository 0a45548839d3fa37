#pragma once

#include "rebar/kernel/IActiveInfo.h"
#include "rebar/kernel/VKF_UTF8_Converter.h"

#include <string>

namespace MIREL {

// The four information texts that RZKernel::WriteInfo writes into a file,
// held as UTF-8. Wide text goes straight to UTF-8, so every character is
// kept whatever the locale.
class RZActiveInfo : public virtual IActiveInfo {
public:
    // Empties the texts and both result buffers.
    virtual void Clear();

    void SetLocation(const std::string& text) override { location_ = text; }
    const std::string& GetLocation() override { return location_; }
    void SetOperator(const std::string& text) override { operator_ = text; }
    const std::string& GetOperator() override { return operator_; }
    void SetCustomer(const std::string& text) override { customer_ = text; }
    const std::string& GetCustomer() override { return customer_; }
    void SetProject(const std::string& text) override { project_ = text; }
    const std::string& GetProject() override { return project_; }

    void SetLocationLatin1(const std::string& text) override { SetLocation(converter_.Latin1ToUTF8(text)); }
    const std::string& GetLocationLatin1() override { return ToLatin1(GetLocation()); }
    void SetOperatorLatin1(const std::string& text) override { SetOperator(converter_.Latin1ToUTF8(text)); }
    const std::string& GetOperatorLatin1() override { return ToLatin1(GetOperator()); }
    void SetCustomerLatin1(const std::string& text) override { SetCustomer(converter_.Latin1ToUTF8(text)); }
    const std::string& GetCustomerLatin1() override { return ToLatin1(GetCustomer()); }
    void SetProjectLatin1(const std::string& text) override { SetProject(converter_.Latin1ToUTF8(text)); }
    const std::string& GetProjectLatin1() override { return ToLatin1(GetProject()); }

    void SetLocationW(const std::u16string& text) override { SetLocation(converter_.WideToUTF8(text)); }
    const std::u16string& GetLocationW() override { return ToWide(GetLocation()); }
    void SetOperatorW(const std::u16string& text) override { SetOperator(converter_.WideToUTF8(text)); }
    const std::u16string& GetOperatorW() override { return ToWide(GetOperator()); }
    void SetCustomerW(const std::u16string& text) override { SetCustomer(converter_.WideToUTF8(text)); }
    const std::u16string& GetCustomerW() override { return ToWide(GetCustomer()); }
    void SetProjectW(const std::u16string& text) override { SetProject(converter_.WideToUTF8(text)); }
    const std::u16string& GetProjectW() override { return ToWide(GetProject()); }

private:
    const std::string& ToLatin1(const std::string& utf8);
    const std::u16string& ToWide(const std::string& utf8);

    VKF::VKF_UTF8_Converter converter_;
    std::string narrow_;
    std::u16string wide_;
    std::string location_;
    std::string operator_;
    std::string customer_;
    std::string project_;
};

} // namespace MIREL
