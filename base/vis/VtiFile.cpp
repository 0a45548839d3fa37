#include "base/vis/VtiFile.h"

#include "common/AtomicFile.h"

#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkXMLImageDataWriter.h>

#include <stdexcept>

void WriteVtiFile(vtkImageData* image, const std::string& path) {
    AtomicFile file(path);
    if (!file.IsOpen())
        throw std::runtime_error("cannot write " + path + ": " + file.Error());
    vtkNew<vtkXMLImageDataWriter> writer;
    writer->SetInputData(image);
    writer->SetFileName(file.Path().c_str());
    writer->SetDataModeToBinary();
    if (writer->Write() != 1)
        throw std::runtime_error("cannot write " + path);
    if (!file.Commit())
        throw std::runtime_error("cannot write " + path + ": " + file.Error());
}
