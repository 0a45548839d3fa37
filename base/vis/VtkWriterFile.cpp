#include "base/vis/VtkWriterFile.h"

#include <vtkErrorCode.h>

#include <cstring>

std::string VtkWriterError(unsigned long errorCode) {
    if (errorCode == vtkErrorCode::NoError)
        return {};
    // Below VTK's own codes a writer keeps the system's error number.
    if (errorCode < vtkErrorCode::FirstVTKErrorCode)
        return std::strerror(static_cast<int>(errorCode));
    const char* name = vtkErrorCode::GetStringFromErrorCode(errorCode);
    return std::string("the writer reports ") + (name ? name : "error " + std::to_string(errorCode));
}
