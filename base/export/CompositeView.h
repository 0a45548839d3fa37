#pragma once

#include <vtkSmartPointer.h>

#include <array>
#include <map>

class vtkImageData;

// The renderings of one export by view flag, each with the part of its
// rendering that shows the view; walked in ascending order of the flag.
class CompositeView {
public:
    class Entry {
    public:
        Entry(vtkSmartPointer<vtkImageData> image, const int extent[6]);
        // The extent cut out of the rendering, origin at zero.
        vtkSmartPointer<vtkImageData> GetCroppedImage() const;
        vtkImageData* GetImage() const { return image_; }
        const int* GetExtent() const { return extent_.data(); }

    private:
        vtkSmartPointer<vtkImageData> image_;
        std::array<int, 6> extent_;
    };

    // A view that is present already keeps its first entry.
    void Add(int view, vtkSmartPointer<vtkImageData> image, const int extent[6]);
    // The image's whole extent; nothing for a null image.
    void Add(int view, vtkSmartPointer<vtkImageData> image);

    const std::map<int, Entry>& GetEntries() const { return entries_; }

private:
    std::map<int, Entry> entries_;
};
