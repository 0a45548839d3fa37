/*
 * Renders a scan's EM data to an RGBA picture, encodes it as PNG in memory and writes the bytes to
 * a file in one go. Run joins the steps: open, render, encode, write, then print size and
 * placement. Since encoding ends before writing begins, a failed encoding leaves an existing
 * output file alone. Missing EM data gives exit code 1, while encoding and writing errors are
 * thrown.
 */
#include "tools/kd-tool/Command.h"

#include "base/em/EMOverlay.h"
#include "base/scan/Scan.h"
#include "common/AtomicFile.h"
#include "common/JsonText.h"

#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <iostream>
#include <stdexcept>

// Renders the EM overlay of a scan with the EM view settings stored in it and
// writes it as an RGBA PNG whose first row is the image's first row. Prints
// the image size and the placement as JSON.
namespace {

std::vector<unsigned char> EncodePng(const Sensing::EMOverlayImage& image) {
    vtkNew<vtkImageData> data;
    data->SetDimensions(image.width, image.height, 1);
    data->AllocateScalars(VTK_UNSIGNED_CHAR, 4);
    auto* pixels = static_cast<unsigned char*>(data->GetScalarPointer());
    // VTK's rows run bottom-up.
    for (int y = 0; y < image.height; ++y) {
        // Flips the rows: with a height of 4, y = 0 copies image row 3 and y = 3 copies row 0. The
        // cast comes before the multiplication so that the offset is not computed in int.
        const auto* row = image.pixels.data() + static_cast<std::size_t>(image.height - 1 - y) * image.width;
        std::copy_n(row->data(), 4 * static_cast<std::size_t>(image.width),
                    pixels + 4 * static_cast<std::size_t>(y) * image.width);
    }
    vtkNew<vtkPNGWriter> writer;
    writer->SetInputData(data);
    writer->WriteToMemoryOn();
    writer->Write();
    vtkUnsignedCharArray* result = writer->GetResult();
    // VTK reports failure through the error code and not by an exception, so the code and the
    // result are both checked before the bytes are used.
    if (writer->GetErrorCode() != 0 || result == nullptr || result->GetNumberOfValues() == 0)
        throw std::runtime_error("PNG encoding failed");
    const unsigned char* bytes = result->GetPointer(0);
    // The bytes belong to the writer, which is freed on return, so they are copied into the
    // vector.
    return {bytes, bytes + result->GetNumberOfValues()};
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    const std::string error =
        WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!error.empty())
        throw std::runtime_error(error);
}

int Run(const KdTool::Arguments& arguments) {
    if (arguments.size() != 2)
        throw std::invalid_argument("usage: overlay FILE OUT.png");
    HDF::Scan scan;
    scan.Open(arguments[0], true, false);
    Sensing::EMOverlayImage image;
    Sensing::EMOverlayPlacement placement;
    if (!Sensing::RenderEMOverlay(scan.emScan, scan.emViewSettings, image, placement)) {
        std::cerr << "kd-tool overlay: the scan has no usable EM data\n";
        return 1;
    }
    WriteFile(arguments[1], EncodePng(image));

    Json::Value info;
    info["width"] = image.width;
    info["height"] = image.height;
    // The first append turns the still null member into an array, so no array has to be made
    // beforehand.
    info["origin"].append(placement.origin[0]);
    info["origin"].append(placement.origin[1]);
    info["cellSize"].append(placement.cellSize[0]);
    info["cellSize"].append(placement.cellSize[1]);
    std::cout << ToStyledJson(info);
    return 0;
}

const KdTool::Command::Registration registration{
    "overlay",
    {"FILE OUT.png", "renders a scan's EM overlay with its stored EM view settings as RGBA PNG", Run}};
} // namespace
