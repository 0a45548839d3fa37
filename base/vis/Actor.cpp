/*
 * Ties the end of a VTK pipeline to the prop that shows it. Both input setters pass the input on
 * and then call Connect, which runs the base class's connecting before it attaches the last stage,
 * so the prop is attached anew after a change of input.
 */
#include "base/vis/Actor.h"

#include <vtkActor.h>
#include <vtkAlgorithm.h>
#include <vtkImageActor.h>
#include <vtkImageAlgorithm.h>
#include <vtkImageData.h>
#include <vtkImageMapper3D.h>
#include <vtkMapper.h>
#include <vtkProperty.h>

template <> void Actor<vtkActor>::Connect() {
    Pipeline::Connect();
    // SafeDownCast gives null for a last stage that is no vtkMapper, which leaves the actor
    // without a mapper.
    actor_->SetMapper(vtkMapper::SafeDownCast(LastStage()));
}

template <> void Actor<vtkImageActor>::Connect() {
    Pipeline::Connect();
    // VTK 9 feeds an image actor through its mapper; the stage's port keeps
    // the display following the pipeline like the image itself did.
    if (auto* last = vtkImageAlgorithm::SafeDownCast(LastStage()))
        actor_->GetMapper()->SetInputConnection(last->GetOutputPort());
}

template <typename T> Actor<T>::Actor() : actor_(T::New()) {}

// Gives up the one reference New returned; a renderer showing the prop holds its own.
template <typename T> Actor<T>::~Actor() { actor_->Delete(); }

template <typename T> void Actor<T>::SetInputConnection(vtkAlgorithmOutput* port) {
    if (vtkAlgorithm* first = FirstStage())
        first->SetInputConnection(port);
    Connect();
}

template <typename T> void Actor<T>::SetInputData(vtkImageData* image) {
    Pipeline::SetInputData(image);
    Connect();
}

template <typename T>
void Actor<T>::SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) requires std::is_same_v<T, vtkActor> {
    actor_->GetProperty()->SetColor(r / 255.0, g / 255.0, b / 255.0);
}

template <typename T> void Actor<T>::GetColor(double rgb[3]) const requires std::is_same_v<T, vtkActor> {
    actor_->GetProperty()->GetColor(rgb);
}

template <typename T> void Actor<T>::SetOpacity(std::uint8_t alpha) requires std::is_same_v<T, vtkActor> {
    actor_->GetProperty()->SetOpacity(alpha / 255.0);
}

template <typename T> void Actor<T>::SetLineWidth(int width) requires std::is_same_v<T, vtkActor> {
    actor_->GetProperty()->SetLineWidth(static_cast<float>(width));
}

// The header declares these instantiations extern, so other files link to the ones made here.
template class Actor<vtkActor>;
template class Actor<vtkImageActor>;
