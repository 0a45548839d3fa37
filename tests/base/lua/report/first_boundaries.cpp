// Prints the boundaries of two documents made one after the other, one per
// line, so that a test can compare them across runs of a program.
#include "base/lua/report/MHTMLContainer.h"

#include <iostream>

int main() {
    const Report::MHTMLContainer first;
    const Report::MHTMLContainer second;
    std::cout << first.GetBoundary() << '\n' << second.GetBoundary() << '\n';
    return 0;
}
