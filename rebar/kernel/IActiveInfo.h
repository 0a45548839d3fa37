#pragma once

#include <string>

namespace MIREL {

// Four information texts of a document (location, operator, customer,
// project) in the three text layers of the models: stored UTF-8, Latin-1
// and wide. Latin-1 and wide getters answer a buffer that the next getter of
// the same layer overwrites.
class IActiveInfo {
public:
    virtual ~IActiveInfo() = default;

    virtual void SetLocation(const std::string& text) = 0;
    virtual const std::string& GetLocation() = 0;
    virtual void SetOperator(const std::string& text) = 0;
    virtual const std::string& GetOperator() = 0;
    virtual void SetCustomer(const std::string& text) = 0;
    virtual const std::string& GetCustomer() = 0;
    virtual void SetProject(const std::string& text) = 0;
    virtual const std::string& GetProject() = 0;

    virtual void SetLocationLatin1(const std::string& text) = 0;
    virtual const std::string& GetLocationLatin1() = 0;
    virtual void SetOperatorLatin1(const std::string& text) = 0;
    virtual const std::string& GetOperatorLatin1() = 0;
    virtual void SetCustomerLatin1(const std::string& text) = 0;
    virtual const std::string& GetCustomerLatin1() = 0;
    virtual void SetProjectLatin1(const std::string& text) = 0;
    virtual const std::string& GetProjectLatin1() = 0;

    virtual void SetLocationW(const std::u16string& text) = 0;
    virtual const std::u16string& GetLocationW() = 0;
    virtual void SetOperatorW(const std::u16string& text) = 0;
    virtual const std::u16string& GetOperatorW() = 0;
    virtual void SetCustomerW(const std::u16string& text) = 0;
    virtual const std::u16string& GetCustomerW() = 0;
    virtual void SetProjectW(const std::u16string& text) = 0;
    virtual const std::u16string& GetProjectW() = 0;
};

} // namespace MIREL
