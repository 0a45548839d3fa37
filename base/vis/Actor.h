#pragma once

#include "base/vis/Pipeline.h"

#include <cstdint>
#include <type_traits>

class vtkActor;
class vtkImageActor;

// A pipeline whose last stage feeds one displayed prop, owned by the object.
// Instantiated for vtkActor (the last stage is its mapper) and vtkImageActor
// (the last stage's image is its input).
template <typename T> class Actor : public Pipeline {
public:
    Actor();
    ~Actor() override;

    T* GetActor() const { return actor_; }
    // Both connect the prop to the last stage as well.
    void SetInputConnection(vtkAlgorithmOutput* port) override;
    void SetInputData(vtkImageData* image) override;
    void Connect() override;

    // Colours and opacity come as bytes, 255 being full.
    void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) requires std::is_same_v<T, vtkActor>;
    void GetColor(double rgb[3]) const requires std::is_same_v<T, vtkActor>;
    void SetOpacity(std::uint8_t alpha) requires std::is_same_v<T, vtkActor>;
    void SetLineWidth(int width) requires std::is_same_v<T, vtkActor>;

private:
    T* actor_;
};

template <> void Actor<vtkActor>::Connect();
template <> void Actor<vtkImageActor>::Connect();

extern template class Actor<vtkActor>;
extern template class Actor<vtkImageActor>;
