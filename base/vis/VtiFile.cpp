#include "base/vis/VtiFile.h"

#include "base/vis/VtkWriterFile.h"

#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkXMLImageDataWriter.h>

#include <stdexcept>

void WriteVtiFile(vtkImageData* image, const std::string& path) {
    vtkNew<vtkXMLImageDataWriter> writer;
    writer->SetInputData(image);
    writer->SetDataModeToBinary();
    if (const std::string error = WriteWithVtk(*writer, path); !error.empty())
        throw std::runtime_error(error);
}
