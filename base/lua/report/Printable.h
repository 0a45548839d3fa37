#pragma once

#include <iosfwd>
#include <string>

namespace MIME {

// Anything that prints itself into a MIME document.
class Printable {
public:
    virtual void Print(std::ostream& out) = 0;
    virtual std::string ToString();
    virtual ~Printable() = default;
};

// A printable object that first gathers what it prints.
class DataObject : public Printable {
public:
    // Returns false when what it needs could not be gathered.
    virtual bool Prepare() = 0;
};

} // namespace MIME
